/*
 * Chooses the services the engine talks to. An application installs its own through Install, and
 * Current returns them; while none is installed, it returns a function-local FallbackAppServices.
 * The fallback shows boxes through platform::ShowMessage, runs pending events and quits the event
 * loop on Terminate.
 */
#include "installer/base/services/AppServices.h"

#include "platform/qt/qtglue/EventLoop.h"
#include "platform/qt/qtglue/Messenger.h"

namespace installer {
namespace {

// Used while no application installed its own services.
class FallbackAppServices : public AppServices {
public:
    int ShowMessage(const std::string& text, platform::MsgIcon icon, int buttons) override {
        return platform::ShowMessage(text, icon, buttons);
    }
    bool PromptForDisk(const std::string& text) override {
        // Only mrOk counts as OK; any other result of the box counts as Cancel.
        return platform::ShowMessage(text, platform::MsgIcon::Information, platform::mbOKCancel) == platform::mrOk;
    }
    void BeginBusy() override {}
    void EndBusy() override {}
    void ProcessMessages() override { platform::ProcessPendingEvents(); }
    void Terminate() override {
        terminated_ = true;
        platform::QuitEventLoop();
    }
    bool Terminated() const override { return terminated_; }
    // The fallback starts nothing and reports failure.
    bool StartProgram(const std::string&, const std::vector<std::string>&, ShowCommand) override { return false; }

private:
    bool terminated_ = false;
};

// Stored as given and not owned; the caller keeps it alive while it is installed.
AppServices* g_installed = nullptr;

}  // namespace

AppServices& AppServices::Current() {
    static FallbackAppServices fallback;
    return g_installed ? *g_installed : fallback;
}

void AppServices::Install(AppServices* services) { g_installed = services; }

AppServices* AppServices::Installed() { return g_installed; }

void AppServices::ShowException(const std::exception& e) {
    ShowMessage(e.what(), platform::MsgIcon::Error, platform::mbOK);
}

}  // namespace installer
