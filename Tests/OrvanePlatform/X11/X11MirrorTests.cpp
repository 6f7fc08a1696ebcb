// The desktop answers from its mirror of the server: after every kind of change another
// client can make, each read equals what a desktop connecting afresh (reading everything
// from the server) answers, and the mirror's generation has moved; and a write is read
// back as it landed.

#include <functional>
#include <sstream>

#include "OrvanePlatform/X11/X11TestFixture.h"

namespace orvane::platform {
namespace {

using X11MirrorTest = X11Test;

void describeRect(std::ostream& out, const Rect& r) {
    out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

// The error is dropped on purpose of the caller's check: it passes the value to axString and
// prints an empty title when there is no text in it.
AXValue readTitle(X11Desktop& d, const AXElement& e) {
    AXValue v;
    d.copyAttribute(e, "AXTitle", v);
    return v;
}

/// Everything the desktop answers that the mirror holds, as one comparable text.
std::string everything(X11Desktop& d, const std::vector<Pid>& pids) {
    // Rows, screens, displays, applications and windows are written in the order the desktop
    // returns them, so two desktops that agree on the values but not on the order still give
    // different texts.
    std::ostringstream out;
    // A failed call leaves the text "no rows", while an empty list writes nothing, so the two
    // cases cannot be mistaken for each other.
    if (auto rows = d.copyWindowInfo(0, 0)) {
        for (const auto& row : *rows) {
            // Number, layer, on-screen flag and owner pid are dereferenced unchecked, so a row
            // must carry them. Name and owner name, below, may be absent.
            out << "row " << *row.find(WindowList::number)->integer() << " layer "
                << *row.find(WindowList::layer)->integer() << " on "
                << *row.find(WindowList::isOnscreen)->boolean() << " pid "
                << *row.find(WindowList::ownerPID)->integer();
            // An absent name prints nothing and an empty one prints a pair of quotes, so the
            // comparison tells them apart.
            if (const auto* name = row.find(WindowList::name))
                out << " '" << *name->string() << "'";
            if (const auto* owner = row.find(WindowList::ownerName))
                out << " owner " << *owner->string();
            const auto* b = row.find(WindowList::bounds);
            out << " at " << *b->find("X")->number() << "," << *b->find("Y")->number() << " "
                << *b->find("Width")->number() << "x" << *b->find("Height")->number() << "\n";
        }
    } else {
        out << "no rows\n";
    }
    // The visible frame is printed beside the full one because space reserved by struts changes
    // the first without the second. A screen with no number prints as 0.
    for (const auto& s : d.screens())
        out << "screen " << s.screenNumber.value_or(0) << " " << s.frame.x << "," << s.frame.y
            << " " << s.frame.width << "x" << s.frame.height << " visible " << s.visibleFrame.x
            << "," << s.visibleFrame.y << " " << s.visibleFrame.width << "x"
            << s.visibleFrame.height << "\n";
    out << "main " << d.mainDisplay() << "\n";
    for (auto id : d.onlineDisplays()) {
        out << "display " << id << " ";
        describeRect(out, d.bounds(id));
        out << "\n";
    }
    for (const auto& app : d.runningApplications())
        out << "app " << app.pid << " hidden " << app.isHidden << " active " << app.isActive
            << " name " << app.localizedName.value_or("-") << "\n";
    // A process whose windows cannot be read is skipped and adds no text, which is also what a
    // process with an empty window list gives. The caller can therefore go on passing the pid of a
    // client that has exited.
    for (auto pid : pids) {
        AXValue windows;
        if (d.copyAttribute(d.application(pid), "AXWindows", windows) != AXError::success) continue;
        for (const auto& w : *axElements(windows)) {
            // The result of windowNumber is not checked; a window without a number would show as
            // 0.
            WindowNumber n = 0;
            d.windowNumber(w, n);
            out << "window " << n;
            for (const char* attribute :
                 {"AXTitle", "AXPosition", "AXSize", "AXMinimized", "AXSubrole", "AXFocused"}) {
                AXValue v;
                const auto error = d.copyAttribute(w, attribute, v);
                out << " " << attribute << "=";
                // An error is part of the answer: both desktops must fail on the same attributes.
                // On success the value is tried as text, point, size and flag in turn, and one
                // that is none of these leaves nothing after the equals sign.
                if (error != AXError::success)
                    out << "error";
                else if (auto text = axString(v))
                    out << *text;
                else if (auto point = axPoint(v))
                    out << point->x << "," << point->y;
                else if (auto size = axSize(v))
                    out << size->width << "x" << size->height;
                else if (auto flag = axBool(v))
                    out << *flag;
            }
            // Its dialogs, read from the owner.
            AXValue children;
            if (d.copyAttribute(w, "AXChildren", children) == AXError::success)
                for (const auto& c : *axElements(children)) {
                    WindowNumber dialog = 0;
                    // A child that has no window number is not a dialog window of its own, so it
                    // is left out instead of being printed as 0.
                    if (d.windowNumber(c, dialog) != AXError::success) continue;
                    const AXValue title = readTitle(d, c);
                    const auto* text = axString(title);
                    out << " dialog " << dialog << " '" << (text ? *text : "") << "'";
                }
            out << "\n";
        }
    }
    return out.str();
}

// One desktop stays connected through the whole sequence and follows the changes, while a new one
// is connected after each step for comparison. The steps share their windows and build on one
// another, so their order matters: B must be created before it can be mapped, and C must be moved
// under A before it can come back.
TEST_F(X11MirrorTest, EveryReadEqualsAFreshReadAfterEachKindOfChange) {
    auto& editor = startClient();
    auto& viewer = startClient();
    const std::vector<Pid> pids{editor.pid(), viewer.pid()};
    struct Step {
        const char* change;
        std::function<void()> make;
    };
    // Another client's requests, as a window manager or a toolkit sends them.
    auto connection = X11Connection::open(server->display());
    ASSERT_TRUE(connection.ok());
    auto x = std::move(connection).value();
    // The step lambdas capture these by reference. They are still zero while the table is built
    // and get their values when the first and third steps run.
    std::uint32_t a = 0, b = 0, c = 0, dialog = 0;
    auto ok = [](test::TestClientProcess& client, const std::string& line) {
        EXPECT_EQ(client.command(line), "ok") << line;
    };
    // An ASSERT inside a step returns from that step's lambda alone; the loop below still runs its
    // checks for the step.
    const std::vector<Step> steps{
        {"create",
         [&] {
             a = editor.openWindow("A x=10 y=20 w=300 h=200 class=Editor title=Notes");
             // B starts unmapped so that the next step has a real change to make.
             b = editor.openWindow("B x=400 y=50 w=300 h=200 class=Editor unmapped=1");
             c = viewer.openWindow("C x=500 y=300 w=320 h=240 class=Viewer title=Photo");
             viewer.openWindow("Tip x=5 y=5 w=50 h=20 override=1");
         }},
        {"map", [&] { ok(editor, "map B"); }},
        {"a dialog",
         [&] { dialog = editor.openWindow("D x=40 y=40 w=200 h=100 transient=A title=Find"); }},
        {"the dialog given to another owner",
         [&] {
             // The property is replaced, not added to: it held A and now holds the single window
             // B. The dialog has to vanish from A's children and appear among B's, which the
             // printed dialog lists show.
             xcb_change_property(x->raw(), XCB_PROP_MODE_REPLACE, dialog, XCB_ATOM_WM_TRANSIENT_FOR,
                                 XCB_ATOM_WINDOW, 32, 1, &b);
             // xcb queues requests on the client side. Without the flush the change might not have
             // reached the server when the loop reads the generation.
             x->flush();
         }},
        {"reparented into another client's window",
         [&] {
             // C belongs to the viewer and A to the editor. Once inside A, C is no longer a child
             // of the root, though its process and its own id are unchanged.
             xcb_reparent_window(x->raw(), c, a, 5, 5);
             x->flush();
         }},
        {"reparented back to the root",
         [&] {
             // The coordinates are those C was opened with, so coming back to the root is not
             // mixed with a move to a new place.
             xcb_reparent_window(x->raw(), c, x->root(), 500, 300);
             x->flush();
         }},
        {"the dialog destroyed", [&] { ok(editor, "destroy D"); }},
        {"move", [&] { ok(editor, "move A 700 400"); }},
        {"resize", [&] { ok(viewer, "resize C 640 480"); }},
        {"restack", [&] { ok(editor, "raise A"); }},
        {"retitle", [&] { ok(viewer, "title C Photo — 2"); }},
        {"WM_STATE", [&] { ok(editor, "wmstate B 3"); }},
        {"struts", [&] { ok(viewer, "strut C 0,0,40,0"); }},
        {"unmap", [&] { ok(editor, "unmap B"); }},
        {"destroy", [&] { ok(viewer, "destroy Tip"); }},
        {"RandR monitors", [&] { ASSERT_TRUE(server->splitIntoTwoMonitors()); }},
        {"a client's exit", [&] { EXPECT_EQ(viewer.exit(0), 0); }},
    };
    // The generation moves with every change, so that a reader that keeps what it made of
    // the last read (the live snapshot) never misses one; a quiet desktop keeps it.
    std::uint64_t generation = desktop->settledGeneration();
    for (const auto& step : steps) {
        step.make();
        const std::uint64_t now = desktop->settledGeneration();
        // Only a difference is required, not an increase by one, since a step such as "create"
        // makes several changes at once.
        EXPECT_NE(now, generation) << "after: " << step.change;
        generation = now;
        // The change is a C string, so it is wrapped in std::string to compare the characters and
        // not the pointers.
        if (step.change == std::string("create")) {
            EXPECT_EQ(desktop->settledGeneration(), generation) << "nothing changed";
        }
        // The long-lived desktop is read before the new one connects, so its answers cannot owe
        // anything to the fresh read.
        const auto mirrored = everything(*desktop, pids);
        auto fresh = X11Desktop::connect(runtime, server->display());
        ASSERT_TRUE(fresh.ok());
        EXPECT_EQ(mirrored, everything(*fresh.value(), pids)) << "after: " << step.change;
    }
}

TEST_F(X11MirrorTest, AWriteIsReadBackAsItLandedWithoutASettle) {
    auto& client = startClient();
    const auto xid = client.openWindow("A x=100 y=100 w=300 h=200 min=200x150 inc=10x10");
    const auto a = windowElement(client.pid(), xid);
    ASSERT_EQ(desktop->setAttribute(a, "AXPosition", Point{420, 310}), AXError::success);
    // With increments of 10, a width of 504 comes down to 500 and a height of 333 to 330. Counting
    // the steps from the minimum gives the same: 200 + 30 × 10 and 150 + 18 × 10.
    ASSERT_EQ(desktop->setAttribute(a, "AXSize", Size{504, 333}), AXError::success);
    // No settle: the read waits for the write's own event. The size went to the hints' steps.
    AXValue position, size;
    ASSERT_EQ(desktop->copyAttribute(a, "AXPosition", position), AXError::success);
    ASSERT_EQ(desktop->copyAttribute(a, "AXSize", size), AXError::success);
    EXPECT_EQ(axPoint(position), (Point{420, 310}));
    EXPECT_EQ(axSize(size), (Size{500, 330}));
    // The client is asked as well, because the desktop's own reads agreeing with each other would
    // not show where the window really is.
    EXPECT_EQ(client.command("geometry A"), "geometry A 420 310 500 330");
    const auto rows = desktop->copyWindowInfo(WindowList::optionIncludingWindow, xid);
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ(*rows->front().find(WindowList::bounds)->find("Width")->number(), 500);

    // Minimising is seen by the next read too.
    ASSERT_EQ(desktop->setAttribute(a, "AXMinimized", true), AXError::success);
    AXValue minimised;
    ASSERT_EQ(desktop->copyAttribute(a, "AXMinimized", minimised), AXError::success);
    EXPECT_EQ(axBool(minimised), true);
    // This is the client's only window, so with it minimised the whole application counts as
    // hidden.
    EXPECT_TRUE(desktop->runningApplication(client.pid())->isHidden);
}

TEST_F(X11MirrorTest, APositionAndSizeWrittenTogetherAreOneConfigureReadBackAsItLanded) {
    auto& client = startClient();
    const auto xid = client.openWindow("A x=100 y=100 w=300 h=200 min=200x150 inc=10x10");
    const auto a = windowElement(client.pid(), xid);
    const auto before = desktop->windowWritesSent();
    ASSERT_EQ(desktop->setPositionAndSize(a, Point{420, 310}, Size{504, 333}), AXError::success);
    EXPECT_EQ(desktop->windowWritesSent() - before, 1u);
    AXValue position, size;
    ASSERT_EQ(desktop->copyAttribute(a, "AXPosition", position), AXError::success);
    ASSERT_EQ(desktop->copyAttribute(a, "AXSize", size), AXError::success);
    EXPECT_EQ(axPoint(position), (Point{420, 310}));
    EXPECT_EQ(axSize(size), (Size{500, 330}));  // the hints' steps
    EXPECT_EQ(client.command("geometry A"), "geometry A 420 310 500 330");
    // Where the window already is, nothing is sent; a new position alone is one write.
    ASSERT_EQ(desktop->setPositionAndSize(a, Point{420, 310}, Size{500, 330}), AXError::success);
    // The comparison is with the size that landed, 500x330, not with the 504x333 first asked for.
    // The count stays at 1.
    EXPECT_EQ(desktop->windowWritesSent() - before, 1u);
    ASSERT_EQ(desktop->setPositionAndSize(a, Point{10, 20}, Size{500, 330}), AXError::success);
    EXPECT_EQ(desktop->windowWritesSent() - before, 2u);
    // The read waits for the write's event, so the client asks after the server moved it.
    ASSERT_EQ(desktop->copyAttribute(a, "AXPosition", position), AXError::success);
    EXPECT_EQ(axPoint(position), (Point{10, 20}));
    EXPECT_EQ(client.command("geometry A"), "geometry A 10 20 500 330");
    // A window that cannot be sized is left to the caller's separate writes.
    const auto fixed = windowElement(
        client.pid(), client.openWindow("F x=5 y=5 w=200 h=100 min=200x100 max=200x100"));
    // Equal minimum and maximum, 200x100, are what make this window unsizable.
    EXPECT_EQ(desktop->setPositionAndSize(fixed, Point{50, 60}, Size{300, 300}),
              AXError::attributeUnsupported);
}

TEST_F(X11MirrorTest, HeldWritesGoOutInOneFlushAndAReadOfThemSendsThemFirst) {
    auto& client = startClient();
    std::vector<AXElement> windows;
    for (int i = 0; i < 20; ++i)
        windows.push_back(windowElement(
            client.pid(), client.openWindow("W" + std::to_string(i) +
                                            " x=" + std::to_string(i * 20) + " y=40 w=300 h=200")));
    const auto flushes = desktop->writeFlushes();
    desktop->holdWrites();
    desktop->holdWrites();  // nested: the outer one sends
    // Odd windows get a position alone and even ones a position and size, so both kinds of write
    // share the batch. W19 must therefore keep its 300x200, while W0 ends at 640x480.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const double x = 100.0 + static_cast<double>(i);
        if (i % 2)
            ASSERT_EQ(desktop->setAttribute(windows[i], "AXPosition", Point{1919, 1079}),
                      AXError::success);
        else
            ASSERT_EQ(desktop->setPositionAndSize(windows[i], Point{x, 300}, Size{640, 480}),
                      AXError::success);
    }
    // This closes the inner hold only; the outer one is still open when the read below is made.
    desktop->sendHeldWrites();
    // A read that must see a held write does not wait for the hold to end.
    AXValue position;
    ASSERT_EQ(desktop->copyAttribute(windows[2], "AXPosition", position), AXError::success);
    // Window 2 is even, so its x is 100 + 2.
    EXPECT_EQ(axPoint(position), (Point{102, 300}));
    desktop->sendHeldWrites();
    // The read already sent the batch, so closing the outer hold finds nothing to send and adds no
    // second flush.
    EXPECT_EQ(desktop->writeFlushes() - flushes, 1u);
    EXPECT_EQ(client.command("geometry W19"), "geometry W19 1919 1079 300 200");
    EXPECT_EQ(client.command("geometry W0"), "geometry W0 100 300 640 480");
    // Unheld, each write goes out on its own.
    ASSERT_EQ(desktop->setAttribute(windows[0], "AXPosition", Point{5, 6}), AXError::success);
    ASSERT_EQ(desktop->setAttribute(windows[1], "AXPosition", Point{7, 8}), AXError::success);
    // One flush for the batch and one for each of the two unheld writes.
    EXPECT_EQ(desktop->writeFlushes() - flushes, 3u);
}

TEST_F(X11MirrorTest, HeldParksTakeEveryOwnersDialogsAndTheNextBatchSeesNewOnes) {
    auto& client = startClient();
    const auto a = windowElement(client.pid(), client.openWindow("A x=100 y=100 w=400 h=300"));
    const auto b = windowElement(client.pid(), client.openWindow("B x=700 y=100 w=400 h=300"));
    ASSERT_NE(client.openWindow("DA x=150 y=150 w=200 h=100 transient=A type=dialog"), 0u);
    auto parkedX = [&](const std::string& name) {
        // The answer has the form "geometry DA x y w h", so x is the third word. If the answer
        // cannot be parsed x stays 0, which fails the checks below.
        std::istringstream answer(client.command("geometry " + name));
        std::string word, named;
        int x = 0;
        answer >> word >> named >> x;
        return x;
    };
    auto park = [&](const std::vector<AXElement>& owners, Point to) {
        // Without this, a dialog opened just before the batch might be unknown to the mirror and
        // be left behind when its owner moves.
        desktop->settle();  // the mirror has seen the dialogs made so far
        desktop->holdWrites();
        for (const auto& owner : owners)
            ASSERT_EQ(desktop->setAttribute(owner, "AXPosition", to), AXError::success);
        desktop->sendHeldWrites();
        desktop->settle();
    };
    // Two owners in one batch: the dialog goes with its own.
    park({b, a}, Point{1919, 1079});
    // A lower bound is enough: the dialog need not land exactly on the owner's corner or keep its
    // offset from it.
    EXPECT_GE(parkedX("DA"), 1900);
    park({a, b}, Point{100, 100});
    // The dialog was opened 50 to the right of A, so with A back at 100 it must be at 150 again.
    EXPECT_EQ(parkedX("DA"), 150);
    // A dialog that came after the last batch is parked by the next one.
    ASSERT_NE(client.openWindow("DB x=750 y=150 w=200 h=100 transient=B type=dialog"), 0u);
    park({a, b}, Point{1919, 1079});
    EXPECT_GE(parkedX("DA"), 1900);
    EXPECT_GE(parkedX("DB"), 1900);
}

TEST_F(X11MirrorTest, TwentyPlacedAndTwentyParkedWindowsCostTheServerNoReplies) {
    // What the window system asks of the desktop for each window of a switch: its state,
    // then a placement read back, or a park. Every read is the mirror's; the read-backs
    // wait for fences, which have no replies.
    std::vector<test::TestClientProcess*> owners;
    // The pointers are kept across later startClient calls, so the fixture must keep each client
    // at a fixed address.
    for (int c = 0; c < 4; ++c) owners.push_back(&startClient());
    std::vector<AXElement> windows;
    for (int i = 0; i < 40; ++i) {
        auto& owner = *owners[static_cast<std::size_t>(i % 4)];
        // The starting row, y=40, differs from both target rows, 300 and 1079, so no write asks
        // for a place the window already has.
        const auto xid = owner.openWindow("W" + std::to_string(i) + " x=" + std::to_string(i * 20) +
                                          " y=40 w=300 h=200");
        windows.push_back(windowElement(owner.pid(), xid));
        ASSERT_NE(windows.back().token, 0u);
    }
    // The count is taken after the windows are open, so that replies needed for the set-up are not
    // charged to the switch.
    const auto before = desktop->connection().repliesAsked();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& w = windows[i];
        AXValue value;
        for (const char* attribute : {"AXMinimized", "AXFullScreen", "AXPosition", "AXSize"})
            ASSERT_EQ(desktop->copyAttribute(w, attribute, value), AXError::success);
        // Odd windows are parked and not read back. Even ones are placed by two separate writes,
        // and the position read after them has to show the new place at once.
        if (i % 2) {
            ASSERT_EQ(desktop->setAttribute(w, "AXPosition", Point{1919, 1079}), AXError::success);
            continue;
        }
        ASSERT_EQ(desktop->setAttribute(w, "AXPosition", Point{100.0 + i, 300}), AXError::success);
        ASSERT_EQ(desktop->setAttribute(w, "AXSize", Size{640, 480}), AXError::success);
        ASSERT_EQ(desktop->copyAttribute(w, "AXPosition", value), AXError::success);
        EXPECT_EQ(axPoint(value), (Point{100.0 + i, 300}));
    }
    // The results are thrown away; these calls are here only for the replies they might cost.
    desktop->runningApplications();
    desktop->screens();
    desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
    EXPECT_EQ(desktop->connection().repliesAsked() - before, 0u);
}

}  // namespace
}  // namespace orvane::platform
