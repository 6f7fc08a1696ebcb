/*
 * Checks how desktop entry text becomes a program's argument list. DesktopEntry::parse undoes the
 * string escapes, splits Exec by the quoting rules and keeps the pieces in arguments; commandLine
 * then replaces the field codes with targets, name, icon and the entry's path. splitExec is also
 * tested alone, without the escape pass in front of it. Failures come back as a result that holds
 * a reason, and the malformed entries compare that reason exactly.
 */
#include "Posix/DesktopEntry.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

using Args = std::vector<std::string>;

TEST(DesktopEntry, ExecSplitsByTheQuotingRules) {
    struct Case {
        std::string exec;
        Args arguments;
    };
    // Raw strings show Exec as the splitter gets it, so one backslash here is one backslash there.
    // A quoted empty string stays as an empty argument, and a closing quote does not end an
    // argument: "pre"fix is the single argument prefix.
    const std::vector<Case> cases{
        {"foo", {"foo"}},
        {"  foo   --bar  baz ", {"foo", "--bar", "baz"}},
        {R"(foo "two words" "")", {"foo", "two words", ""}},
        {R"(foo "say \"hi\"" "\`cmd\` \$HOME" "back\\slash")",
         {"foo", R"(say "hi")", "`cmd` $HOME", R"(back\slash)"}},
        // Nothing outside double quotes has a meaning: no shell reads the line.
        {"sh -c 'echo hi' ; rm", {"sh", "-c", "'echo", "hi'", ";", "rm"}},
        {R"(foo "pre"fix)", {"foo", "prefix"}},
    };
    for (const auto& c : cases) {
        auto split = DesktopEntry::splitExec(c.exec);
        ASSERT_TRUE(split.ok()) << c.exec << ": " << split.error();
        EXPECT_EQ(*split, c.arguments) << c.exec;
    }
    EXPECT_EQ(DesktopEntry::splitExec(R"(foo "open)").error(), "has an unterminated quote");
    // The backslash makes the second quote part of the argument, so the string still has no
    // closing quote when the text ends.
    EXPECT_EQ(DesktopEntry::splitExec(R"(foo "a\")").error(), "has an unterminated quote");
    EXPECT_FALSE(DesktopEntry::splitExec("   ").ok());
    // An empty argument is fine later in the line, but the first one names the program and must
    // not be empty.
    EXPECT_FALSE(DesktopEntry::splitExec(R"("" arg)").ok());
}

TEST(DesktopEntry, FieldCodesExpandOrGo) {
    auto entry = DesktopEntry::parse(
                     "[Desktop Entry]\nType=Application\nName=Viewer\nIcon=viewer\n"
                     "Exec=viewer %U --name=%c %i --entry %k --file=%f 100%% %d \"\"\n")
                     .value();
    // Without targets, %U vanishes as a whole argument, while --file=%f keeps its prefix and gets
    // an empty value. %i becomes two arguments, %d leaves nothing, and the quoted empty string at
    // the end is not mistaken for a code that expanded to nothing.
    EXPECT_EQ(entry.commandLine({}, "/apps/viewer.desktop"),
              (Args{"viewer", "--name=Viewer", "--icon", "viewer", "--entry",
                    "/apps/viewer.desktop", "--file=", "100%", ""}));
    // %U gives one argument for each target, but %f inside --file= takes just the first, here a.
    EXPECT_EQ(entry.commandLine({"a", "b"}, "/v.desktop"),
              (Args{"viewer", "a", "b", "--name=Viewer", "--icon", "viewer", "--entry",
                    "/v.desktop", "--file=a", "100%", ""}));
    EXPECT_TRUE(entry.takesTargets());
    EXPECT_TRUE(entry.takesManyTargets());

    auto single =
        DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=B\nExec=browser %u\n").value();
    EXPECT_EQ(single.commandLine({"https://a", "https://b"}, ""), (Args{"browser", "https://a"}));
    // Extra arguments go right before the target. The plain entry below shows the same order after
    // its own --x.
    EXPECT_EQ(single.commandLine({"https://a"}, "", {"-new-window"}),
              (Args{"browser", "-new-window", "https://a"}));
    auto plain =
        DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=P\nExec=env A=1 plain --x\n")
            .value();
    EXPECT_FALSE(plain.takesTargets());
    // With no field code in Exec the target is still appended at the end, although takesTargets is
    // false.
    EXPECT_EQ(plain.commandLine({"https://a"}, "", {"--new"}),
              (Args{"env", "A=1", "plain", "--x", "--new", "https://a"}));
    EXPECT_FALSE(single.takesManyTargets());
}

TEST(DesktopEntry, StringEscapesComeBeforeTheQuotingRules) {
    // Four backslashes in the file are one in the argument; "\s" is a space.
    auto entry = DesktopEntry::parse(
                     "[Desktop Entry]\nType=Application\nName=A\\sB\n"
                     "Exec=tool \"C:\\\\\\\\dir\" a\\sb\n")
                     .value();
    EXPECT_EQ(entry.name, "A B");
    // The string pass turns four backslashes into two, and the quoting pass turns those two into
    // one. The \s is already a plain space when the line is split, so a and b become separate
    // arguments.
    EXPECT_EQ(entry.arguments, (Args{"tool", R"(C:\dir)", "a", "b"}));
}

TEST(DesktopEntry, ReadsItsKeysAndTheLocalisedName) {
    auto entry = DesktopEntry::parse(
                     "# comment\n\n[Desktop Entry]\nType=Application\nName=Files\n"
                     "Name[de]=Dateien\nName[de_CH]=Dateie\nExec=files\nStartupWMClass=Files\n"
                     "MimeType=inode/directory;x-scheme-handler/trash\\;x;\nNoDisplay=true\n"
                     "[Desktop Action New]\nName=New\nExec=files --new\n",
                     {"de_AT", "de"})
                     .value();
    // No Name[de_AT] exists, so the next locale in the list, de, decides. Name[de_CH] must not
    // stand in for de_AT, and the Name and Exec of the action group must not replace those of the
    // main group.
    EXPECT_EQ(entry.name, "Dateien");
    EXPECT_EQ(entry.arguments, (Args{"files"}));
    EXPECT_EQ(entry.startupWMClass, "Files");
    // An escaped semicolon belongs to the item, and the final semicolon ends the last item without
    // adding an empty one.
    EXPECT_EQ(entry.mimeTypes, (Args{"inode/directory", "x-scheme-handler/trash;x"}));
    EXPECT_TRUE(entry.noDisplay);
    EXPECT_FALSE(entry.hidden);
}

TEST(DesktopEntry, MalformedEntriesFailWithTheirReason) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"Type=Application\n[Desktop Entry]\n", "no [Desktop Entry] group first"},
        {"[Other]\nType=Application\n", "no [Desktop Entry] group first"},
        {"[Desktop Entry]\nType=Application\nName=A\njust words\nExec=a\n",
         "line 4 is neither a key nor a group"},
        {"[Desktop Entry]\nType=Application\nName=A\n", "no Exec"},
        {"[Desktop Entry]\nType=Application\nName=A\nExec=a \"b\n",
         "Exec has an unterminated quote"},
        {"[Desktop Entry]\nType=Application\nExec=a\n", "no Name"},
        {"[Desktop Entry]\nType=Application\nName=A\nEx ec=a\n", "line 4 has an invalid key"},
        {"", "no [Desktop Entry] group"},
    };
    for (const auto& c : cases) {
        auto parsed = DesktopEntry::parse(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error(), c.reason) << c.text;
    }
    // A link needs no Exec.
    EXPECT_TRUE(DesktopEntry::parse("[Desktop Entry]\nType=Link\nName=Site\nURL=https://x\n").ok());
}

}  // namespace
}  // namespace orvane::platform
