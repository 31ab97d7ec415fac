#pragma once
// A stand-in for the application around the setup engine: records every
// request and answers message boxes from a queue.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "installer/base/services/AppServices.h"

namespace installer {

// Records every request in Trace and answers message boxes from a queue.
// Installs itself for its lifetime.
class RecordingAppServices : public AppServices {
public:
    RecordingAppServices();
    ~RecordingAppServices() override;

    struct Box {
        std::string text;
        platform::MsgIcon icon;
        int buttons;
    };
    std::vector<Box> Boxes;
    // One line per request: "box: <text>", "disk: <text>", "busy", "idle",
    // "terminate", "start: <program> <args>|hide" ... (processing of
    // pending messages is counted, not traced).
    std::vector<std::string> Trace;
    int ProcessMessagesCalls = 0;
    int BusyDepth = 0;
    // Answers in order; empty: the first button of the set (OK for the disk prompt).
    std::deque<int> Answers;
    // Runs on every ProcessMessages, as a user's click would.
    std::function<void()> OnProcessMessages;
    // Whether StartProgram reports success.
    bool StartSucceeds = true;

    int ShowMessage(const std::string& text, platform::MsgIcon icon, int buttons) override;
    bool PromptForDisk(const std::string& text) override;
    void BeginBusy() override;
    void EndBusy() override;
    void ProcessMessages() override;
    void Terminate() override;
    bool Terminated() const override { return terminated_; }
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      ShowCommand show) override;

private:
    int Answer(int buttons);
    AppServices* previous_ = nullptr;
    bool terminated_ = false;
};

}  // namespace installer
