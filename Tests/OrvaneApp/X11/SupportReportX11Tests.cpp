// The support report card in one of our X11 windows under Xvfb: "Copy Report" pressed by its
// identifier puts the shown text on the CLIPBOARD, where another client reads it back.

#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "OrvanePlatform/X11/X11TestFixture.h"
#include "Settings/SettingsModel.h"
#include "Settings/SupportReportCard.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/X11/ClipboardReader.h"
#include "TextSystem.h"
#include "Theme.h"
#include "X11/X11Pasteboard.h"
#include "X11/X11WindowHost.h"

namespace orvane::platform {
namespace {

class SupportReportX11 : public X11Test {};

TEST_F(SupportReportX11, CopyReportPutsTheShownTextOnTheClipboardForOtherClients) {
    // The clipboard is read back through xclip, a separate process, so without it the last check
    // can't run.
    if (!test::hasXclip()) GTEST_SKIP() << "needs xclip";
    auto windows = X11WindowHost::create(*desktop, runtime);
    auto pasteboard = X11Pasteboard::open(server->display());
    ASSERT_TRUE(windows && pasteboard);
    // Preferences come from the simulated desktop, while the window and the pasteboard are real
    // X11 ones.
    SimDesktop preferences{runtime};
    const AIIntegrations integrations{AssistantEnvironment{}};
    SettingsModel model(preferences, integrations);
    model.services.pasteboard = pasteboard.get();
    model.services.appVersion = "0.1.0";
    model.isOnScreen.set(true);

    ui::Theme theme;
    auto text = ui::makePangoTextSystem();
    auto window = windows->makeWindow({200, 200, 640, 480}, 27);
    // The builder runs again on each rebuild and captures the model by reference, so the model is
    // declared before the host and outlives it.
    ui::DeclarativeHost host({runtime, theme, *text, nullptr}, [&](ui::BuildContext& context) {
        return SupportReportCard{model}.node(context).padding(20);
    });
    host.mount(*window);
    window->orderFront();
    // The report text is looked up only after the preview was pressed and the tree rebuilt, since
    // a press changes the model and the tree shows it after a rebuild.
    ASSERT_TRUE(host.press("settings.general.previewReport"));
    host.rebuild();
    const auto shown = host.find("settings.general.reportText");
    ASSERT_TRUE(shown);
    // rfind with position 0 matches at the start only. The rest of the report depends on the
    // machine, so it isn't compared here.
    EXPECT_EQ(shown->text.rfind("Tindra: 0.1.0\nLinux: ", 0), 0u) << shown->text;
    window->display();

    ASSERT_TRUE(host.press("settings.general.copyReport"));
    host.rebuild();
    EXPECT_EQ(host.find("settings.general.copyStatus")->text, "Copied");
    EXPECT_EQ(test::readClipboard(server->display()), shown->text);
}

}  // namespace
}  // namespace orvane::platform
