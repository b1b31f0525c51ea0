// Scripted user events: a text of steps (clicks, typing, keys, choices,
// mouse moves, resizing, closing, waiting, expectations) that a user who
// plays it takes whenever the program waits, each through the path a real
// widget event takes (the user-action sink): the model changes first, as the
// widget would change it, then the event label runs. The rest of the
// run-time knows the player only as a TScriptedUser.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tama.h"
#include "gui/scripted_user.h"
#include "gui/step.h"

namespace tama::gui {

class TScript : public TScriptedUser {
 public:
  // Reads the steps of the file; false with a message for an unreadable file
  // or a malformed line. Messages name the file as `name`.
  bool Load(const std::string& path, const std::string& name, std::string& error);
  // Parses a script text (the file name is only for messages).
  bool Parse(std::string_view text, const std::string& fileName, std::string& error);

  bool Done() const override { return next_ >= steps_.size(); }
  const TStep* Peek() const { return Done() ? nullptr : &steps_[next_]; }
  // No step can be taken before this time of the loop's clock (a `wait`).
  int64_t resumeAt = -1;
  // The step failed: the error line was written and the run ends with status 1.
  bool failed = false;

  // Takes the next step when the program waits: at an idle point (`busy`
  // false) or inside a command that waits with the loop running (待つ).
  // Returns false when no step could be taken now.
  bool DeliverNext(TTamaBase& t, bool busy);

  // A dialog that is open takes its answer from the next step when that step
  // answers a dialog (answer, choose, cancel; the `busy` steps before it are
  // delivered first, a `busy wait` letting the time pass with the dialog
  // open): the step is taken and returned. Null when the next step is
  // something else (the dialog is then unanswered by the script).
  // With `shots`, `shot` steps right before that step are taken along
  // (TakenShots): they picture the dialog open.
  const TStep* TakeDialogStep(TTamaBase& t, bool shots = false);
  // The `shot` steps taken with the step TakeDialogStep gave last.
  const std::vector<TStep>& TakenShots() const { return takenShots_; }

  // The file named in error lines.
  const std::string& FileName() const { return fileName_; }
  // An error line for a step ("tamakazu: FILE:LINE: reason"); the run ends
  // with status 1.
  void Fail(TTamaBase& t, const TStep& step, const std::string& reason);
  // The run has ended: the expect and expect-output steps that come next
  // check what it left (any other step left is not taken).
  void Finish(TTamaBase& t);

  // ---- the scripted user ----
  bool Act(TTamaBase& t, TPump where) override;
  int64_t ResumeAt() const override { return resumeAt; }
  bool Failed() const override { return failed; }
  TScriptAnswer AnswerDialog(TTamaBase& t, const TDialogRequest& request, TDialogAnswer& answer) override;
  bool AnswerSecurity(TTamaBase& t, THost::TSecurityAnswer& answer) override;
  bool AnswerError(TTamaBase& t, THost::TErrorAnswer& answer) override;
  bool AnswerDebug(TTamaBase& t, TDebugChoice& choice) override;
  bool PressStop(TTamaBase& t, TProgress& progress) override;
  void ShotFailed(TTamaBase& t, const std::string& reason) override;
  void Written(std::string_view text) override;

 private:
  friend struct TAct;
  void Perform(TTamaBase& t, const TStep& step);
  // Lets the loop's time pass until `until` (the loop's clock) with the
  // program's events running.
  void WaitFor(TTamaBase& t, int64_t until);

  std::string fileName_;
  std::vector<TStep> steps_;
  TStep taken_;  // the step TakeDialogStep gave last
  std::vector<TStep> takenShots_;  // and the shot steps before it
  size_t next_ = 0;
  // the lines the program wrote since the step before the next one was
  // taken (UTF-8), which `expect-output` reads one by one
  std::deque<std::string> written_;
};

// Loads the script of --events into the state; false with the message.
bool LoadScript(TTamaBase& t, const std::string& path, const std::string& name, std::string& error);
// The script of the state (null without --events).
TScript* ScriptOf(TTamaBase& t);

// The handler of a slot by name: its label, "inline" for a text of its own,
// empty for none.
std::string HandlerName(TTamaBase& t, const TObjNode& node, int slot);

// A JSON description of every live object and the placement cursor (UTF-8).
std::string DumpModel(TTamaBase& t);

// The virtual-key number of a key name ("A", "Enter", "F5", "Left"...), or of
// a number as written; -1 for an unknown name.
int KeyCodeOf(std::string_view name);

}  // namespace tama::gui
