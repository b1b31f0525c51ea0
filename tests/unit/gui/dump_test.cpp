// The model as --dump-model and the `dump` step write it: every piece of
// widget state, kind by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tama.h"
#include "frontend/normalize.h"
#include "gui/objects.h"
#include "gui/script.h"
#include "gui/widgets.h"
#include "test_host.h"

namespace tama::gui {
namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct TRun {
  TTestHost host;
  TTamaBase t{host};
  TRun() {
    std::vector<const TCommandFamily*> families;
    t.SetHandlers(families);
    Install(t);
    t.RegisterWords(families);
    t.programFileName = "t.tmk";
    std::string source = "*選んだ\r\n";
    frontend::NormalizeSource(source);
    TTextRef main = MakeText(source);
    t.sourceTexts.push_back(main);
    t.CollectLabels(main, t.programFileName);
  }
  TObjNode& Make(std::string_view name, std::string_view kind) {
    CreateObject(t, {}, true, name, kind);
    return *Gui(t).FindByName(name);
  }
};

TEST(Dump, EveryKindsState) {
  TRun r;
  TObjNode& grid = r.Make("表", "グリッド");
  LoadGrid(r.t, grid, "名,数\r\nA,1\r\n");
  TObjNode& list = r.Make("一覧", "リスト");
  WritePropertyOf(r.t, "一覧", "アイテム", "\"甲\\n乙\"");
  WritePropertyOf(r.t, "一覧", "値", "1");
  TObjNode& combo = r.Make("選択", "コンボ");
  WritePropertyOf(r.t, "選択", "アイテム", "\"赤\\n青\"");
  TObjNode& tree = r.Make("木", "ツリー");
  AddTreePaths(r.t, tree, "根\\枝\r\n別");
  ExpandTreePath(r.t, tree, "根", true);
  CreateMenuItem(r.t, "", "保存メニュー");
  WritePropertyOf(r.t, "保存メニュー", "ショートカットキー", "\"Ctrl+S\"");
  WritePropertyOf(r.t, "保存メニュー", "値", "1");
  WritePropertyOf(r.t, "保存メニュー", "クリックした時", "選んだ");
  TObjNode& tabs = r.Make("札", "タブページ");
  SetPages(r.t, tabs, "一\r\n二");
  TObjNode& rich = r.Make("文", "リッチエディタ");
  rich.text = "ab";
  rich.selStart = 0;
  rich.selLength = 1;
  TFont bold;
  bold.name = "Arial";
  bold.bold = true;
  SetSelectionFont(r.t, rich, bold);
  (void)grid;
  (void)list;
  (void)combo;
  const std::string json = DumpModel(r.t);
  for (const std::string& part : {
           // grid cells (row 0 the header, the last row the empty one), the current cell, the widths
           U8(u8"\"cells\":[[\"名\",\"数\"],[\"A\",\"1\"],[\"\",\"\"]],\"cell\":[1,0],\"columnWidths\":["),
           // list and combo items, the choice
           U8(u8"\"items\":[\"甲\",\"乙\"],\"selected\":1"),
           U8(u8"\"items\":[\"赤\",\"青\"],\"selected\":-1"),
           // tree nodes with their expanded state
           U8(u8"\"nodes\":[{\"path\":\"根\",\"expanded\":true},{\"path\":\"根\\\\枝\",\"expanded\":true},"
              u8"{\"path\":\"別\",\"expanded\":false}]"),
           // a menu item's tick, shortcut and handler
           U8(u8"\"kind\":\"メニュー\",\"parent\":-1"),
           U8(u8"\"checked\":true"),
           U8(u8"\"slots\":{\"クリックした時\":\"選んだ\"}"),
           U8(u8"\"shortcut\":\"Ctrl+S\""),
           // tab pages
           U8(u8"\"pages\":[\"一\",\"二\"],\"activePage\":0,\"disabledPages\":[],\"tabPosition\":0"),
           // rich-edit runs
           U8(u8"\"runs\":[{\"length\":1,\"font\":{\"name\":\"Arial\",\"size\":12,\"bold\":true"),
       })
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
}

}  // namespace
}  // namespace tama::gui
