// The dialog commands against a dialog view that records each request and
// gives the answers of the test: what the commands ask, and what それ holds
// afterwards, value and Tag.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "gui/dialogs.h"
#include "run_fixture.h"

namespace tama {
namespace {

using gui::TDialogAnswer;
using gui::TDialogKind;
using gui::TDialogRequest;

// Stands in for the dialog view. Each request is recorded in order and answered from a queue the
// test fills, front first. Once the queue is empty the answer is whatever gui::ClosedAnswer gives
// for that request, so a program may show more dialogs than the test answered.
class TFakeView : public gui::TDialogView {
 public:
  std::vector<TDialogRequest> requests;
  std::deque<TDialogAnswer> answers;
  // The request is recorded before an answer is chosen, so requests counts every dialog shown,
  // fallback ones included. CommonDialogsKeepTheirChoice queues two answers for four dialogs and
  // still expects four requests.
  TDialogAnswer Show(TTamaBase&, const TDialogRequest& r) override {
    requests.push_back(r);
    if (answers.empty()) return gui::ClosedAnswer(r);
    TDialogAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

// An accepted answer with its text. The button stays -1 unless a list or button choice passes the
// chosen index, as in Ok("b", 1).
TDialogAnswer Ok(std::string text, int button = -1) {
  TDialogAnswer a;
  a.ok = true;
  a.text = std::move(text);
  a.button = button;
  return a;
}
// A default answer that is not ok. The 三択 case feeds this same default value and expects the close
// box's result "2".
TDialogAnswer Cancelled() { return TDialogAnswer(); }

// The descriptive type text ダイアログキャンセルの値 is registered with.
constexpr char kCancelTypeText[] = "ダイアログでキャンセルが押された時の値s";

// One TFakeView serves the whole test and is installed again on every run. Several runs in one
// test therefore share it, and RunWith resets what it holds each time.
class DialogCommands : public runfx::TResultFixture {
 protected:
  DialogCommands() : view(std::make_shared<TFakeView>()) {}
  // Runs the program with それ's Tag "?" first, the dialogs answered in order.
  void RunWith(std::string_view program, std::vector<TDialogAnswer> answers) {
    // The view is set after Load and before RunProgram. Requests are cleared and the queue
    // replaced, so the later checks see only this run's dialogs and answers.
    Load(program);
    gui::Dialogs(tama).view = view;
    view->requests.clear();
    view->answers.assign(answers.begin(), answers.end());
    // "?" is a marker that these commands do not produce themselves. A case still expecting "?"
    // shows the command left the tag alone, as with an empty 尋ねる answer or a どれか尋ねる choice.
    tama.Sore().Tag = "?";
    tama.RunProgram();
  }
  // First checks that no error dialog reached the host, printing the error log if one did, then
  // checks それ's value and Tag.
  void Expect(const char* value, const char* tag) {
    EXPECT_TRUE(host.dialogs.empty()) << tama.errorLog.Text();
    EXPECT_EQ(Value("それ"), value);
    EXPECT_EQ(Word("それ")->Tag, tag);
  }
  std::shared_ptr<TFakeView> view;
};

// One program, the single answer it receives, and the value and tag それ must hold afterwards.
struct TAnswerCase {
  const char* program;
  TDialogAnswer answer;
  const char* value;
  const char* tag;
};

// An answer that looks numeric is tagged e by its first character alone, so "12abc" is e while
// "-5" is s. A cancel leaves "" tagged kCancelTypeText unless ダイアログキャンセルの値 was set. If it was,
// that value is used, tagged s for text and e for a number, except in ボタンで選択, where -1 still comes
// back tagged s.
TEST_F(DialogCommands, ResultsAndTheirTags) {
  TDialogAnswer yes, no, cancel3;
  yes.ok = no.ok = cancel3.ok = true;
  yes.button = 1;
  no.button = 0;
  cancel3.button = 2;
  TDialogAnswer colour;
  colour.ok = true;
  // 0xFF8000 is 16744448 in decimal, the value the 色選択 case expects in それ, tagged e.
  colour.colour = 0xFF8000;
  TDialogAnswer font;
  font.ok = true;
  // The case expects the font name, then 太字 for the one flag that is set, then the size 12, joined
  // by "|".
  font.font = {"ＭＳ 明朝", true, false, false, 12};
  TDialogAnswer files;
  files.ok = true;
  // Several chosen files come back as one text, with the paths joined by CRLF.
  files.paths = {"/d/a.txt", "/d/b.txt"};
  TDialogAnswer folder;
  folder.ok = true;
  folder.paths = {"/d/sub/"};
  const TAnswerCase cases[] = {
      {"「？」と、尋ねる", Ok("12"), "12", "e"},
      {"「？」と、尋ねる", Ok("$1F"), "$1F", "e"},
      {"「？」と、尋ねる", Ok("12abc"), "12abc", "e"},  // by the first character alone
      {"「？」と、尋ねる", Ok("abc"), "abc", "s"},
      {"「？」と、尋ねる", Ok("-5"), "-5", "s"},
      {"「？」と、尋ねる", Ok(""), "", "?"},  // an empty answer keeps the tag
      {"「？」と、尋ねる", Cancelled(), "", kCancelTypeText},
      {"ダイアログキャンセルの値は、「キャンセル」\n「？」と、尋ねる", Cancelled(), "キャンセル", "s"},
      {"ダイアログキャンセルの値は、-1\n「？」と、尋ねる", Cancelled(), "-1", "e"},
      {"「？」と、二択", yes, "1", "e"},
      {"「？」と、二択", no, "0", "e"},
      {"「？」と、三択", cancel3, "2", "e"},
      {"「？」と、三択", TDialogAnswer(), "2", "e"},  // a broken answer counts as the close box
      {"「？」が「a|b」の、どれか尋ねる", Ok("紫"), "紫", "?"},
      {"「？」が「a|b」の、どれか尋ねる", Cancelled(), "", kCancelTypeText},
      {"「？」を「a|b」の、リストから選択", Ok("b", 1), "b", "?"},
      {"「？」を\"a\\nb\"の、ボタンで選択", Ok("b", 1), "b", "s"},
      {"「？」を\"a\\nb\"の、ボタンで選択", Cancelled(), "", "s"},
      {"ダイアログキャンセルの値は、-1\n「？」を「a」の、ボタンで選択", Cancelled(), "-1", "s"},
      {"「元」の、メモ記入", Ok("新\r\n行"), "新\r\n行", "s"},
      {"ダイアログキャンセルの値は、「無」\n「元」の、メモ記入", Cancelled(), "無", "s"},
      {"「txt」の、読込ファイル選択", files, "/d/a.txt\r\n/d/b.txt", "s"},
      {"「txt」の、書込ファイル選択", Cancelled(), "", kCancelTypeText},
      {"フォルダ選択", folder, "/d/sub/", "s"},
      {"色選択", colour, "16744448", "e"},
      {"色選択", Cancelled(), "", kCancelTypeText},
      {"フォント選択", font, "ＭＳ 明朝|太字|12", "s"},
      {"ダイアログキャンセルの値は、「x」\nフォント選択", Cancelled(), "x", "s"},
  };
  // Every case must show exactly one dialog. ASSERT_EQ ends the loop at the first case that shows
  // none or more, and SCOPED_TRACE names its program.
  for (const TAnswerCase& c : cases) {
    SCOPED_TRACE(c.program);
    RunWith(c.program, {c.answer});
    ASSERT_EQ(view->requests.size(), 1u);
    Expect(c.value, c.tag);
  }
}

// Each request carries the words as they were at its own call. ダイアログ初期値 changes between the two
// 尋ねる, so the second request sees "次".
TEST_F(DialogCommands, RequestsCarryTheWordsAtCallTime) {
  RunWith("ダイアログ初期値は、「最初」\n「名前？」と、尋ねる\nダイアログ初期値は、「次」\n尋ねる", {Ok("a"), Ok("b")});
  ASSERT_EQ(view->requests.size(), 2u);
  EXPECT_EQ(view->requests[0].kind, TDialogKind::kInput);
  EXPECT_EQ(view->requests[0].command, "尋ねる");
  EXPECT_EQ(view->requests[0].caption, "たまかず");
  EXPECT_EQ(view->requests[0].message, "名前？");
  EXPECT_EQ(view->requests[0].text, "最初");
  EXPECT_EQ(view->requests[1].message, "入力してください。");  // written without an argument
  EXPECT_EQ(view->requests[1].text, "次");

  // Items are split on both the full-width ｜ and the ASCII |, so "赤｜青|緑" gives three items.
  // IMEひらがな arrives as ime 2, and 文字サイズ 20 as font size 20.
  RunWith("ダイアログIMEの状態は、IMEひらがな\n文字サイズは、20\n「色？」が「赤｜青|緑」の、どれか尋ねる", {Ok("x")});
  ASSERT_EQ(view->requests.size(), 1u);
  EXPECT_EQ(view->requests[0].message, "色？");
  EXPECT_EQ(view->requests[0].items, (std::vector<std::string>{"赤", "青", "緑"}));
  EXPECT_EQ(view->requests[0].ime, 2);
  EXPECT_EQ(view->requests[0].font.size, 20);

  // No answers are queued, so this dialog gets the ClosedAnswer fallback. Only the request is
  // checked: ".csv" becomes the filter text and the default extension, and ダイアログ初期値 becomes the
  // file name.
  RunWith("ダイアログ初期値は、「a.txt」\n「.csv」の、書込ファイル選択", {});
  ASSERT_EQ(view->requests.size(), 1u);
  EXPECT_EQ(view->requests[0].filter, "csv 形式(*.csv)|*.csv|全て(*.*)|*.*");
  EXPECT_EQ(view->requests[0].defaultExt, "csv");
  EXPECT_EQ(view->requests[0].text, "a.txt");
  EXPECT_FALSE(view->requests[0].multiple);
}

TEST_F(DialogCommands, ChoiceFieldIsEmptiedBeforeTheDialog) {
  // それ's value is "" while the dialog is open; a cancel then copies the word
  Load("「？」が「a」の、どれか尋ねる");
  // TPeek overrides Show without recording anything. It reads それ from the running instance while
  // the dialog is open.
  struct TPeek : TFakeView {
    std::string seen;
    TDialogAnswer Show(TTamaBase& t, const TDialogRequest& r) override {
      seen = t.Sore().Value() + "|" + t.Sore().Tag;
      return Ok("a", 0);
    }
  };
  auto peek = std::make_shared<TPeek>();
  gui::Dialogs(tama).view = peek;
  // それ starts as "前" tagged s. The peek must see "|s", the value emptied but the tag kept, and the
  // accepted "a" then replaces it.
  tama.Sore().SetValue("前");
  tama.Sore().Tag = "s";
  tama.RunProgram();
  EXPECT_EQ(peek->seen, "|s");
  EXPECT_EQ(Value("それ"), "a");
}

// Colour and file dialogs start from the last accepted choice: the first colour request carries 0,
// the second carries the 255 just accepted. Only two answers are queued, so both file dialogs in
// this run fall back to ClosedAnswer.
TEST_F(DialogCommands, CommonDialogsKeepTheirChoice) {
  TDialogAnswer colour;
  colour.ok = true;
  colour.colour = 255;
  RunWith("色選択\n色選択\n「txt」の、読込ファイル選択\n「txt」の、読込ファイル選択", {colour, Cancelled()});
  ASSERT_EQ(view->requests.size(), 4u);
  EXPECT_EQ(view->requests[0].colour, 0);  // black the first time
  EXPECT_EQ(view->requests[1].colour, 255);
  TDialogAnswer file;
  file.ok = true;
  file.paths = {"/d/a.txt"};
  // In this second run, the path accepted by the first file dialog becomes the text of the next
  // file dialog's request.
  RunWith("「txt」の、読込ファイル選択\n「txt」の、読込ファイル選択", {file});
  ASSERT_EQ(view->requests.size(), 2u);
  EXPECT_EQ(view->requests[1].text, "/d/a.txt");
}

// Twenty items are shown, and button index 19 gives "20" tagged s. A twenty-first item makes the
// command fail with 範囲チェックエラー before any dialog is shown.
TEST_F(DialogCommands, TwentyButtonsAtMost) {
  std::string twenty = "1", more;
  // Builds "1\\n2\\n…\\n20", a backslash and an n between the numbers. The program's double-quoted
  // text turns each of these into a line break, giving one item per line.
  for (int i = 2; i <= 20; ++i) twenty += "\\n" + std::to_string(i);
  RunWith("「？」を\"" + twenty + "\"の、ボタンで選択", {Ok("20", 19)});
  ASSERT_EQ(view->requests.size(), 1u);
  EXPECT_EQ(view->requests[0].items.size(), 20u);
  Expect("20", "s");
  RunWith("「？」を\"" + twenty + "\\n21\"の、ボタンで選択", {});
  EXPECT_TRUE(view->requests.empty());  // not shown
  EXPECT_EQ(Reason(), "範囲チェックエラー");
}

// With タブ文字の個数 at 4, "a\tb" shows as "a", three spaces, then "b": the tab fills up to column 4.
TEST_F(DialogCommands, MessageIsCutAndTabsExpanded) {
  RunWith("タブ文字の個数は、4\n「？」と、尋ねる\n「a\tb」と、言う", {Ok("x")});
  ASSERT_EQ(view->requests.size(), 2u);
  EXPECT_EQ(view->requests[1].kind, TDialogKind::kMessage);
  EXPECT_EQ(view->requests[1].message, "a   b");
  Expect("x", "s");  // 言う leaves それ alone

  // 4094 single bytes then a double-byte character: the cut keeps it whole or drops it
  std::string text(4094, 'a');
  // These runs set それ after Load, which RunWith does not do. So the view is installed and cleared
  // by hand, and 言う without an argument shows それ.
  text += "あ";
  Load("言う");
  gui::Dialogs(tama).view = view;
  view->requests.clear();
  tama.Sore().SetValue(text);
  tama.RunProgram();
  ASSERT_EQ(view->requests.size(), 1u);
  EXPECT_EQ(view->requests[0].message, std::string(4094, 'a') + "...");
  // This text shows the cut point for single bytes: 4095 b plus c make 4096 bytes, and the message
  // keeps the first 4095 followed by "...". In the run above, the double-byte character would
  // cross that point, so it was dropped whole and only the 4094 a remained.
  text = std::string(4095, 'b') + "c";
  Load("言う");
  gui::Dialogs(tama).view = view;
  view->requests.clear();
  tama.Sore().SetValue(text);
  tama.RunProgram();
  ASSERT_EQ(view->requests.size(), 1u);
  EXPECT_EQ(view->requests[0].message, std::string(4095, 'b') + "...");
}

}  // namespace
}  // namespace tama
