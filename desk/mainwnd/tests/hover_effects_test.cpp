// The main window's hover feedback on a small skin of its own, with the
// features' looks the window's moves reach (the famous-school page's
// tiles, the code-search page's history cells, the member area's link
// button): the ends of a pass, and the controls that leave the window while
// remembered.

#include "desk/mainwnd/hover_effects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "desk/pages/codesearch/history_cell_hover.h"
#include "desk/pages/famous/school_tile_hover.h"
#include "desk/pages/panel/member_area_hover.h"
#include "platform/duilib/tests/kit_fixture.h"

namespace {

// Two tiles (a button two levels down in each), a history list of two
// cells and a plain control outside both.
constexpr wchar_t kSkin[] =
    LR"(<Window size="400,300">
  <VerticalLayout name="root" inset="0,0,0,10">
    <HorizontalLayout name="tiles" height="100">
      <VerticalLayout name="VerticalLayoutSchoolMXHJ" width="100" inset="10,10,10,10">
        <HorizontalLayout name="tile1row"><Button name="tile1button" /></HorizontalLayout>
      </VerticalLayout>
      <VerticalLayout name="VerticalLayoutSchoolMXHJ" width="100" inset="10,10,10,10">
        <HorizontalLayout name="tile2row"><Button name="tile2button" /></HorizontalLayout>
      </VerticalLayout>
      <Control name="outside" />
      <Button name="registerBtn" width="60" />
    </HorizontalLayout>
    <VerticalLayout name="layoutZNJFvideo" inset="0,0,0,20">
      <VerticalLayout name="vLayoutZNJFhistory" height="60" inset="0,0,100,0">
        <Label name="vLayoutZNJFtransparent" height="20" />
        <Label name="TextZNJFBookName" height="20" />
        <Button name="btnZNJFShPic" height="20" />
      </VerticalLayout>
      <VerticalLayout name="vLayoutZNJFhistory" height="60" inset="0,0,100,0">
        <Label name="vLayoutZNJFtransparent" height="20" />
        <Label name="TextZNJFBookName" height="20" />
        <Button name="btnZNJFShPic" height="20" />
      </VerticalLayout>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

constexpr DuiLib::DWORD kTileHot = 0xFFFCA717;
constexpr DuiLib::DWORD kTilePlain = 0xFFE1E1E1;
constexpr DuiLib::DWORD kHoveredText = 0xFF1E1E1E;
constexpr DuiLib::DWORD kRestingText = 0xFF969696;

class HoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        kittest::SetUpKit();
        ASSERT_TRUE(window_.Open(400, 300));
        auto* list = static_cast<DuiLib::CContainerUI*>(
            window_.pm().FindControl(L"layoutZNJFvideo")->GetInterface(L"Container"));
        for (int i = 0; i < list->GetCount(); ++i) {
            cells_[i] = list->GetItemAt(i);
        }
        auto* tiles = static_cast<DuiLib::CContainerUI*>(
            window_.pm().FindControl(L"tiles")->GetInterface(L"Container"));
        tiles_[0] = tiles->GetItemAt(0);
        tiles_[1] = tiles->GetItemAt(1);
    }

    // A move to the middle of the control; the pass's result.
    bool MoveOnto(DuiLib::CControlUI* control) {
        const DuiLib::RECT r = control->GetPos();
        return MoveTo(win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    bool MoveTo(win::POINT at) {
        // The window lends the whole small skin to each feature.
        const ControlRegion region({window_.pm().GetRoot()});
        MainFrameHover::Frame frame;
        frame.manager = &window_.pm();
        frame.member_area = [&](DuiLib::CControlUI* c) { member_hover_.OnPointerOver(region, c); };
        frame.pages = [&](DuiLib::CControlUI* c) {
            tile_hover_.OnPointerOver(region, c);
            cell_hover_.OnPointerOver(region, c);
        };
        return hover_.OnMouseMove(frame, at, &last_);
    }
    DuiLib::CControlUI* Named(const wchar_t* name) { return window_.pm().FindControl(name); }
    static DuiLib::CControlUI* Sub(DuiLib::CControlUI* cell, const wchar_t* name) {
        return static_cast<DuiLib::CContainerUI*>(cell->GetInterface(L"Container"))
            ->FindSubControl(name);
    }
    static bool LooksHovered(DuiLib::CControlUI* cell) {
        auto* text = static_cast<DuiLib::CLabelUI*>(Sub(cell, L"TextZNJFBookName"));
        return !Sub(cell, L"vLayoutZNJFtransparent")->IsVisible() &&
               text->GetTextColor() == kHoveredText;
    }
    static bool LooksResting(DuiLib::CControlUI* cell) {
        auto* text = static_cast<DuiLib::CLabelUI*>(Sub(cell, L"TextZNJFBookName"));
        return Sub(cell, L"vLayoutZNJFtransparent")->IsVisible() &&
               text->GetTextColor() == kRestingText;
    }

    kittest::TestWindow window_{kSkin};
    MainFrameHover hover_;
    MemberAreaHover member_hover_;
    SchoolTileHover tile_hover_;
    HistoryCellHover cell_hover_;
    std::wstring last_;
    DuiLib::CControlUI* cells_[2] = {};
    DuiLib::CControlUI* tiles_[2] = {};
};

TEST_F(HoverTest, TheHighlightFollowsThePointerFromTileToTile) {
    struct Step {
        const wchar_t* onto;
        int highlighted;  // index of the tile with the highlight, -1 none
    };
    const Step steps[] = {
        {L"tile1button", 0},  // the tile's great-grandchild
        {L"tile1row", 0},     // another child of the same tile: no change
        {L"outside", 0},      // outside every tile: the last one keeps it
        {L"tile2button", 1},  // another tile takes it
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(MoveOnto(Named(step.onto))) << step.onto;
        EXPECT_EQ(tile_hover_.Tile(), tiles_[step.highlighted]) << step.onto;
    }
    EXPECT_EQ(tiles_[1]->GetBorderColor(), kTileHot);
    EXPECT_EQ(tiles_[0]->GetBorderColor(), kTilePlain);
}

TEST_F(HoverTest, TheLinkButtonTakesItsFontUnderThePointerOnly) {
    auto* link = static_cast<DuiLib::CLabelUI*>(Named(L"registerBtn"));
    EXPECT_TRUE(MoveOnto(link));
    EXPECT_EQ(link->GetFont(), 5);
    EXPECT_EQ(member_hover_.LinkButton(), link);
    // Off it, even where no control is, it takes the resting font.
    EXPECT_FALSE(MoveTo(win::POINT{-50, -50}));
    EXPECT_EQ(link->GetFont(), 2);
}

TEST_F(HoverTest, HistoryCellsRestOnceThePointerCrossesTheList) {
    EXPECT_TRUE(MoveOnto(Sub(cells_[0], L"TextZNJFBookName")));
    EXPECT_TRUE(LooksHovered(cells_[0]));
    EXPECT_TRUE(MoveOnto(Sub(cells_[1], L"TextZNJFBookName")));
    EXPECT_TRUE(LooksResting(cells_[0]));
    EXPECT_TRUE(LooksHovered(cells_[1]));
    // Between the cells (the list's own bottom inset) every cell rests, and
    // the remembered one stays remembered.
    const DuiLib::RECT list = Named(L"layoutZNJFvideo")->GetPos();
    EXPECT_TRUE(MoveTo(win::POINT{list.left + 5, list.bottom - 5}));
    EXPECT_EQ(last_, L"layoutZNJFvideo");
    EXPECT_TRUE(LooksResting(cells_[1]));
    EXPECT_EQ(cell_hover_.HistoryCell(), cells_[1]);
    // Back on the cell's own area it keeps resting; on a child it is hovered.
    const DuiLib::RECT cell = cells_[1]->GetPos();
    EXPECT_TRUE(MoveTo(win::POINT{cell.right - 5, cell.top + 5}));
    EXPECT_EQ(last_, L"vLayoutZNJFhistory");
    EXPECT_TRUE(LooksResting(cells_[1]));
    EXPECT_TRUE(MoveOnto(Sub(cells_[1], L"btnZNJFShPic")));
    EXPECT_TRUE(LooksHovered(cells_[1]));
}

TEST_F(HoverTest, ControlsThatLeaveTheWindowAreForgotten) {
    EXPECT_TRUE(MoveOnto(Sub(cells_[0], L"TextZNJFBookName")));
    EXPECT_TRUE(MoveOnto(Named(L"tile1button")));
    ASSERT_EQ(cell_hover_.HistoryCell(), cells_[0]);
    ASSERT_EQ(tile_hover_.Tile(), tiles_[0]);
    // The list and the tiles are built anew: the old controls are deleted.
    static_cast<DuiLib::CContainerUI*>(Named(L"layoutZNJFvideo")->GetInterface(L"Container"))
        ->RemoveAll();
    static_cast<DuiLib::CContainerUI*>(Named(L"tiles")->GetInterface(L"Container"))
        ->Remove(tiles_[0]);
    window_.pm().NeedUpdate();
    kittest::Settle(window_.GetHWND());
    // The next move touches neither (the leak checker sees any use).
    EXPECT_TRUE(MoveOnto(Named(L"tile2button")));
    EXPECT_EQ(cell_hover_.HistoryCell(), nullptr);
    EXPECT_EQ(tile_hover_.Tile(), tiles_[1]);
}

TEST_F(HoverTest, APassEndsWithoutAControlOrOnTheRoot) {
    EXPECT_TRUE(MoveOnto(Named(L"tile1button")));
    EXPECT_FALSE(MoveTo(win::POINT{-50, -50})) << "no control under the pointer";
    EXPECT_EQ(last_, L"");
    // The root (its bottom inset) has no parent: the pass ends at the tile
    // test and the highlight stays where it was.
    const DuiLib::RECT root = Named(L"root")->GetPos();
    EXPECT_FALSE(MoveTo(win::POINT{root.left + 5, root.bottom - 3}));
    EXPECT_EQ(last_, L"root");
    EXPECT_EQ(tile_hover_.Tile(), tiles_[0]);
}

// The pictures the hover and the leave give are in the skin under exactly
// these names: the file system tells case apart.
TEST(HoverPictures, EveryPictureIsInTheSkinUnderItsExactName) {
    const char* product = std::getenv("MIREL_PRODUCT_DIR");
    ASSERT_TRUE(product);
    const wchar_t* controls[] = {L"sy",       L"tx",      L"msct",   L"mxhj",   L"znjf",
                                 L"closebtn", L"fdbkbtn", L"minbtn", L"maxbtn", L"restorebtn"};
    std::vector<std::pair<std::wstring, std::wstring>> pictures;
    for (const wchar_t* control : controls) {
        pictures.emplace_back(control, HoverHotImage(control));
        pictures.emplace_back(control, RestingHotImage(control));
    }
    // The member area's switch-user button, whose pictures are the panel's.
    pictures.emplace_back(L"ButtonSwitchLogin", SwitchUserHotImage(true));
    pictures.emplace_back(L"ButtonSwitchLogin", SwitchUserHotImage(false));
    for (const auto& [control, image] : pictures) {
        ASSERT_FALSE(image.empty()) << control;
        std::wstring file = image;
        const size_t quote = image.find(L"file='");
        if (quote != std::wstring::npos) {
            file = image.substr(quote + 6, image.find(L'\'', quote + 6) - quote - 6);
        }
        const std::string path =
            std::string(product) + "/skin/MirelDesk/" + std::string(file.begin(), file.end());
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << path;
    }
    EXPECT_EQ(HoverHotImage(L"ctbj"), L"") << "the other tabs have no hot picture";
}

}  // namespace
