// Whole sentences of a finite-state grammar built the way the recogniser builds its
// command language: a best path that stops inside a sentence is no command.

#include <gtest/gtest.h>

#include <sphinxbase/jsgf.h>
#include <sphinxbase/logmath.h>

#include "Speech/FsgSentences.h"

namespace orvane::platform {
namespace {

TEST(FsgSentences, OnlyPathsThatReachTheFinalStateAreSentences) {
    logmath_t* logmath = logmath_init(1.0001, 0, 0);
    // Brackets mark optional words and bars mark alternatives, so the shortest sentence is "tidy"
    // alone, and a name counts only after "switch to".
    jsgf_t* grammar = jsgf_parse_string(
        "#JSGF V1.0;\ngrammar t;\n"
        "public <sentence> = [please] (switch to <name> | tidy [up] | next workspace);\n"
        "<name> = dev | main | mission control;\n",
        nullptr);
    ASSERT_NE(grammar, nullptr);
    // The automaton is built from the grammar's public rule; <name> is reached only through it.
    fsg_model_t* fsg = jsgf_build_fsg(grammar, jsgf_get_public_rule(grammar), logmath, 1.0f);
    ASSERT_NE(fsg, nullptr);
    struct Case {
        const char* words;
        bool complete;
    };
    // The false cases stop early ("switch to mission" lacks "control"), start in the wrong place
    // ("dev") or go on past the end ("switch to dev dev"). The empty text fails because the start
    // state is not final.
    for (const auto& c : std::vector<Case>{{"switch to dev", true},
                                           {"please switch to mission control", true},
                                           {"tidy", true},
                                           {"tidy up", true},
                                           {"switch to", false},
                                           {"switch to mission", false},
                                           {"please", false},
                                           {"next", false},
                                           {"dev", false},
                                           {"switch to dev dev", false},
                                           {"", false}})
        EXPECT_EQ(FsgSentences::isComplete(fsg, c.words), c.complete) << c.words;
    // Without a grammar no text is a sentence, even one accepted above.
    EXPECT_FALSE(FsgSentences::isComplete(nullptr, "tidy"));
    // Freed in reverse order of creation, with the log table last because the model was built with
    // it.
    fsg_model_free(fsg);
    jsgf_grammar_free(grammar);
    logmath_free(logmath);
}

}  // namespace
}  // namespace orvane::platform
