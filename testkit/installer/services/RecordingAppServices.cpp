/*
 * Implements the recording services: each request is appended to Boxes or Trace, and answers come
 * from the Answers queue or, once it is empty, a default picked from the buttons. The object
 * installs itself when constructed and puts back the previous services when destroyed.
 */
#include "testkit/installer/services/RecordingAppServices.h"

namespace installer {

// Remembers the services installed before this one, so the destructor can restore them.
RecordingAppServices::RecordingAppServices() : previous_(Installed()) { Install(this); }

RecordingAppServices::~RecordingAppServices() {
    // Restores only while this object is still installed, so a later-installed object stays in
    // place.
    if (Installed() == this) Install(previous_);
}

int RecordingAppServices::Answer(int buttons) {
    if (!Answers.empty()) {
        int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    using namespace platform;
    // The fallback checks OK first, then Yes and the rest: mbOKCancel gives mrOk, and a Yes/No set
    // gives mrYes.
    if (buttons & mbOK) return mrOk;
    if (buttons & mbYes) return mrYes;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbAbort) return mrAbort;
    if (buttons & mbRetry) return mrRetry;
    if (buttons & mbIgnore) return mrIgnore;
    if (buttons & mbCancel) return mrCancel;
    return mrOk;
}

int RecordingAppServices::ShowMessage(const std::string& text, platform::MsgIcon icon, int buttons) {
    Boxes.push_back({text, icon, buttons});
    Trace.push_back("box: " + text);
    return Answer(buttons);
}

bool RecordingAppServices::PromptForDisk(const std::string& text) {
    Boxes.push_back({text, platform::MsgIcon::Information, platform::mbOKCancel});
    Trace.push_back("disk: " + text);
    return Answer(platform::mbOKCancel) == platform::mrOk;
}

void RecordingAppServices::BeginBusy() {
    // Only the outermost pair is traced: two BeginBusy calls and then two EndBusy calls give just
    // "busy" and "idle".
    if (BusyDepth++ == 0) Trace.push_back("busy");
}

void RecordingAppServices::EndBusy() {
    // An unmatched EndBusy at depth zero is ignored, so the depth never goes negative.
    if (BusyDepth > 0 && --BusyDepth == 0) Trace.push_back("idle");
}

void RecordingAppServices::ProcessMessages() {
    ++ProcessMessagesCalls;
    if (OnProcessMessages) OnProcessMessages();
}

void RecordingAppServices::Terminate() {
    terminated_ = true;
    Trace.push_back("terminate");
}

bool RecordingAppServices::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                                        ShowCommand show) {
    std::string line = "start: " + program;
    for (const std::string& a : arguments) line += " " + a;
    line += show == ShowCommand::Hide ? "|hide" : "|show";
    Trace.push_back(line);
    return StartSucceeds;
}

}  // namespace installer
