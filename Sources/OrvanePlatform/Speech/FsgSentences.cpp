/*
 * Walks the grammar as a nondeterministic automaton: it keeps the set of states that the words so
 * far can reach, widens it over null transitions before the first word and after each one, and at
 * the end looks for the final state in it.
 */
#include "Speech/FsgSentences.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::platform {

namespace {

/// The states reachable from `states` by null transitions, the states themselves included.
std::set<int32> closure(fsg_model_t* fsg, std::set<int32> states) {
    std::vector<int32> pending(states.begin(), states.end());
    while (!pending.empty()) {
        const int32 state = pending.back();
        pending.pop_back();
        for (fsg_arciter_t* arc = fsg_model_arcs(fsg, state); arc; arc = fsg_arciter_next(arc)) {
            const fsg_link_t* link = fsg_arciter_get(arc);
            // A negative word id marks a null transition. Queuing only newly inserted states ends
            // the walk even when such arcs form a cycle.
            if (link && fsg_link_wid(link) < 0 && states.insert(fsg_link_to_state(link)).second)
                pending.push_back(fsg_link_to_state(link));
        }
    }
    return states;
}

}  // namespace

bool FsgSentences::isComplete(fsg_model_t* fsg, std::string_view words) {
    if (!fsg) return false;
    std::set<int32> at = closure(fsg, {fsg_model_start_state(fsg)});
    std::istringstream stream{std::string(words)};
    for (std::string word; stream >> word;) {
        std::set<int32> next;
        for (int32 state : at)
            for (fsg_arciter_t* arc = fsg_model_arcs(fsg, state); arc;
                 arc = fsg_arciter_next(arc)) {
                const fsg_link_t* link = fsg_arciter_get(arc);
                if (!link) continue;
                const int32 wid = fsg_link_wid(link);
                if (wid >= 0 && word == fsg_model_word_str(fsg, wid))
                    next.insert(fsg_link_to_state(link));
            }
        // No reached state has an arc for this word, so later words cannot help.
        if (next.empty()) return false;
        at = closure(fsg, std::move(next));
    }
    return at.count(fsg_model_final_state(fsg)) > 0;
}

}  // namespace orvane::platform
