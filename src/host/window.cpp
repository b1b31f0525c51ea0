#include "host/window.h"

#include <cstdio>
#include <cstdlib>

#include "engine/modules.h"
#include "gui/debug.h"
#include "gui/dialogs.h"
#include "gui/editor_link.h"
#include "gui/mainwindow.h"
#include "gui/objects.h"
#include "gui/scripted_user.h"
#include "gui/user.h"
#include "gui/widgets.h"

namespace tama::host {

namespace {

// The model's view in window mode: the fixed text metrics of the plain view
// (programs read the same numbers in both modes) and every change passed on
// to the module's view, which reports the user's actions to the run's
// user-action sink.
class TWindowView : public gui::TView {
 public:
  TWindowView(TTamaBase& t, gui::IWindowSystem& ws) : t_(t) { view_ = ws.MakeView(&gui::Sink(t)); }
  gui::IWindowView* Module() { return view_; }

  int ScreenWidth() override { return view_->ScreenWidth(); }
  int ScreenHeight() override { return view_->ScreenHeight(); }
  gui::TWorkArea WorkArea() override { return view_->WorkArea(); }
  int64_t Handle(const gui::TObjNode& node) override { return view_->Handle(node); }
  bool Focus(const gui::TObjNode& node) override { return gui::TView::Focus(node) && view_->Focus(node); }
  void Created(gui::TObjNode& node) override { view_->Created(node); }
  void Changed(gui::TObjNode& node) override { view_->Changed(node); }
  void Destroyed(gui::TObjNode& node) override { view_->Destroyed(node); }
  bool Shot(TTamaBase&, const std::string& file, std::string& error) override { return view_->Shot(file, error); }
  void Beep() override { view_->Beep(); }
  bool Inject(const std::string& verb, const gui::TObjNode& node, const std::vector<std::string>& args) override {
    return view_->Inject(verb, node, args);
  }
  // the panel waits for the user; a scripted run goes on as without a window
  void EditorSettingsPanel(gui::TObjNode& node) override {
    if (!interactive) return;
    const int number = node.number;
    auto settings = gui::EditorSettings(node);
    if (!view_->EditorSettings(node, settings)) return;
    gui::TObjNode* live = gui::Gui(t_).Find(number);  // events ran while it was open
    if (!live) return;
    for (const auto& [key, value] : settings) gui::ApplyEditorSetting(*live, key, value);
    gui::Changed(t_, *live);
  }
  bool interactive = false;

 private:
  TTamaBase& t_;
  gui::IWindowView* view_ = nullptr;
};

// The dialogs shown as windows by the module: the script's answer filled in
// and accepted, or the user's.
class TWindowDialogs : public gui::TDialogView {
 public:
  TWindowDialogs(gui::IDialogWindows& windows) : windows_(windows) {}

  gui::TDialogAnswer Show(TTamaBase& t, const gui::TDialogRequest& r) override {
    if (r.kind == gui::TDialogKind::kMessage) {
      t.host.Message(r.message, r.caption);
      return gui::ClosedAnswer(r);
    }
    gui::TDialogAnswer a = windows_.Show(r, nullptr);
    // the user's paths as the dialogs give them back: full, with "/"
    for (std::string& p : a.paths) {
      p = gui::FullName(p);
      if (r.kind == gui::TDialogKind::kFolder && !p.empty() && p.back() != '/') p += '/';
    }
    if (!a.paths.empty()) a.text = a.paths.front();
    return a;
  }
  // the scripted user's answer, filled into the dialog, which is accepted
  // (the pictures the script asked for taken while it is open)
  gui::TDialogAnswer Present(TTamaBase& t, const gui::TDialogRequest& r, const gui::TDialogAnswer& a) override {
    gui::TDialogAnswer answer = windows_.Show(r, &a);
    if (!answer.shotError.empty())
      if (gui::TScriptedUser* user = gui::Gui(t).script.get()) user->ShotFailed(t, answer.shotError);
    return answer;
  }
  bool PicturesOpenDialogs() const override { return true; }
  void ProgressChanged(TTamaBase& t) override { windows_.Progress(gui::Dialogs(t).progress); }

 private:
  gui::IDialogWindows& windows_;
};

// The error dialog's answer from the scripted user; false when the next step
// answers no dialog.
bool ScriptedErrorAnswer(TTamaBase& t, THost::TErrorAnswer& answer) {
  gui::TScriptedUser* user = gui::Gui(t).script.get();
  return user && user->AnswerError(t, answer);
}

}  // namespace

bool WantsWindow(TMode mode) {
  if (mode != TMode::kAuto) return mode == TMode::kWindow;
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}

void TWindowHost::Display(std::string_view text) {
  THeadlessHost::Display(text);
  if (view_) view_->MainDrawn();
}

void TWindowHost::Message(std::string_view text, std::string_view caption) {
  // the line reaches standard output as without a window; with scripted
  // events the box counts as acknowledged at once
  THeadlessHost::Message(text, caption);
  std::fflush(stdout);
  if (gui::IDialogWindows* dialogs = ws_.Dialogs()) {
    gui::TDialogRequest r;
    r.kind = gui::TDialogKind::kMessage;
    r.command = "言う";
    r.message = std::string(text);
    r.caption = std::string(caption);
    if (tama_) r.font = gui::DrawingFont(*tama_);
    const gui::TDialogAnswer ack = gui::ClosedAnswer(r);
    dialogs->Show(r, interactive_ ? nullptr : &ack);
  } else if (interactive_) {
    ws_.Message(std::string(text), std::string(caption));
  }
}

THost::TErrorAnswer TWindowHost::ShowErrorDialog(const std::string& log) {
  // the log reaches standard error as without a window
  const TErrorAnswer headless = THeadlessHost::ShowErrorDialog(log);
  gui::IDialogWindows* dialogs = ws_.Dialogs();
  if (!dialogs || !tama_) return headless;
  TErrorAnswer scripted;
  if (ScriptedErrorAnswer(*tama_, scripted)) return dialogs->ErrorDialog(log, tama_->debugFlag, &scripted);
  if (interactive_) return dialogs->ErrorDialog(log, tama_->debugFlag, nullptr);
  return headless;
}

THost::TSecurityAnswer TWindowHost::AskSecurity(std::string_view message, std::string_view unanswered) {
  gui::IDialogWindows* dialogs = ws_.Dialogs();
  if (!dialogs) return THeadlessHost::AskSecurity(message, unanswered);
  std::fflush(stdout);
  if (TSecurityAnswer scripted; scriptedSecurity && scriptedSecurity(scripted))
    return dialogs->Security(std::string(message), &scripted);
  if (interactive_) return dialogs->Security(std::string(message), nullptr);
  return THeadlessHost::AskSecurity(message, unanswered);
}

void TWindowHost::Attach(TTamaBase& t) {
  auto view = std::make_unique<TWindowView>(t, ws_);
  view->interactive = interactive_;
  view_ = view->Module();
  gui::Gui(t).view = std::move(view);
  tama_ = &t;
  gui::IDialogWindows* dialogs = ws_.Dialogs();
  if (!dialogs) return;
  gui::Dialogs(t).view = std::make_shared<TWindowDialogs>(*dialogs);
  // the debug dialog: the script's choice taken at once, else the user's
  const bool interactive = interactive_;
  gui::Debug(t).windowView = [dialogs, interactive](TTamaBase& t, const gui::TDebugReport& report,
                                                    const gui::TDebugChoice* scripted, gui::TDebugChoice& choice) {
    if (!scripted && !interactive) return false;
    gui::TDebugWindow w;
    w.report = &report;
    w.filter = &gui::Debug(t).filter;
    w.list = [&t](const gui::TDebugFilter& f) { return gui::ListVariables(t, f); };
    w.editorSync = [&t] { gui::ReportRowToEditor(t); };
    choice = dialogs->DebugDialog(w, scripted);
    return true;
  };
}

gui::IWindowSystem* StartWindowSystem(bool interactive, const std::string& appName, std::string& error,
                                      bool& noDisplay) {
  noDisplay = false;
  gui::IWindowSystem* ws = LoadModule<gui::IWindowSystem>("qt", error);
  if (!ws) return nullptr;
  ws->SetApplicationName(appName);
  if (!ws->Start(interactive, error)) {
    noDisplay = true;
    return nullptr;
  }
  return ws;
}

}  // namespace tama::host
