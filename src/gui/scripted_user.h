// The user a script plays (--events): a view that acts through the same
// user-action sink as a window and answers the dialogs, consulted only
// through this interface (the script itself is gui/script.h). It acts at the
// idle points of the run loop and the pump points of commands that wait, and
// it reads what the program writes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/tama.h"
#include "gui/debug.h"
#include "gui/dialogs.h"

namespace tama::gui {

// Where the run is when the scripted user may act.
enum class TPump {
  kIdle,     // the run loop between events: the next plain step
  kWaiting,  // inside 待つ: any step (its events find the program busy)
  kBusy,     // inside a command that waits for something else: `busy` steps only
};

class TScriptedUser {
 public:
  virtual ~TScriptedUser() = default;

  // Takes the next step where the run is; true when one was taken (and did
  // not fail).
  virtual bool Act(TTamaBase& t, TPump where) = 0;
  // No step is left.
  virtual bool Done() const = 0;
  // A `wait` step holds the next one back until this time of the loop's
  // clock (-1: none).
  virtual int64_t ResumeAt() const = 0;
  // A step failed: its line is written and the run ends with status 1.
  virtual bool Failed() const = 0;

  // The answers to the dialogs that open: taken when the next step answers
  // the dialog (`busy` steps before it are taken first). kNone leaves the
  // dialog to its view; kFailed when the step does not fit (the run stops).
  virtual TScriptAnswer AnswerDialog(TTamaBase& t, const TDialogRequest& request, TDialogAnswer& answer) = 0;
  // The security question, the error dialog and the debug dialog: false when
  // the next step answers no dialog.
  virtual bool AnswerSecurity(TTamaBase& t, THost::TSecurityAnswer& answer) = 0;
  virtual bool AnswerError(TTamaBase& t, THost::TErrorAnswer& answer) = 0;
  virtual bool AnswerDebug(TTamaBase& t, TDebugChoice& choice) = 0;
  // The progress dialog's stop button, pressed when the next step says so
  // (true when it was).
  virtual bool PressStop(TTamaBase& t, TProgress& progress) = 0;
  // The pictures of an open dialog the answer asked for could not be taken:
  // the step that asked fails.
  virtual void ShotFailed(TTamaBase& t, const std::string& reason) = 0;

  // The program wrote a text where 表示 and 言う write (Shift-JIS).
  virtual void Written(std::string_view text) = 0;
};

}  // namespace tama::gui
