// The famous-school page's tiles: the list loaded off the user-interface
// thread and shown when it arrives, one tile per school, their pictures
// and their follow buttons.

#include <cwchar>

#include "common/logger/logger.h"
#include "common/net/http_request.h"
#include "common/sysutil/text_conversion.h"
#include "desk/pages/famous/famous_school_page.h"
#include "desk/pages/service_picture.h"
#include "desk/shell/native_page_area.h"
#include "platform/win/files.h"

namespace famous {

namespace {

constexpr wchar_t kFollowedText[] = L"√ 已关注";
constexpr wchar_t kFollowText[] = L"+ 关注";
constexpr wchar_t kPictureKind[] = L"mxhj";
constexpr int kCountHeight = 30;
// A picture that has not come within these is left for the next visit.
constexpr long kPictureConnectSeconds = 5;
constexpr long kPictureTotalSeconds = 20;
// More schools than a province has are a damaged reply's: the first ones
// are shown, the rest are not built (each tile is a skin and a picture
// download).
constexpr std::size_t kMaxSchoolTiles = 100;

// Looks for the named control inside root. A root that is no container gives null, and every
// caller checks for that.
DuiLib::CControlUI* Sub(DuiLib::CControlUI* root, const wchar_t* name) {
    auto* container = static_cast<DuiLib::CContainerUI*>(root->GetInterface(L"Container"));
    return container ? container->FindSubControl(name) : nullptr;
}

void Show(DuiLib::CControlUI* control, bool visible) {
    if (control) {
        control->SetVisible(visible);
    }
}

// Fixes the control's place and width in its parent, with the height that every count label
// shares.
void Place(DuiLib::CControlUI* control, int left, int top, int width) {
    if (!control) {
        return;
    }
    control->SetFixedXY(DuiLib::SIZE{left, top});
    control->SetFixedWidth(width);
    control->SetFixedHeight(kCountHeight);
}

void LayOutPaperCount(DuiLib::CControlUI* tile, DuiLib::CControlUI* count,
                      const std::string& paper_count) {
    // LayoutForPaperCount reads the count after it has gone from UTF-8 to wide to ANSI text, while
    // the label itself shows the UTF-8 text converted to wide.
    const PaperCountLayout layout = LayoutForPaperCount(WideToAnsiString(Utf8ToWide(paper_count)));
    DuiLib::CControlUI* last = Sub(tile, L"LabelMXHJLast");
    // A hidden layout swaps the count, "first" and "last" labels for LabelMXHJNO, and the count
    // text is not set.
    if (layout.kind == PaperCountLayout::kHidden) {
        Show(count, false);
        Show(Sub(tile, L"LabelMXHJFirst"), false);
        Show(last, false);
        Show(Sub(tile, L"LabelMXHJNO"), true);
        return;
    }
    if (count) {
        count->SetText(Utf8ToWide(paper_count).c_str());
    }
    // With kNone the labels keep the places the skin gives them; only kPlaced moves them.
    if (layout.kind == PaperCountLayout::kPlaced) {
        Place(count, layout.count_left, layout.top, layout.count_width);
        Place(last, layout.last_left, layout.top, layout.last_width);
    }
}

}  // namespace

int FamousSchoolPage::FindSchoolItem(int school_id) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].record.school_id == school_id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void FamousSchoolPage::ClearTiles() {
    // The tiles of the last list go with it; the kit frees each once the
    // window's queue is idle, so a click inside one finishes first.
    for (MxhjSchoolItem& item : items_) {
        // tiles_ can be null before the page is built; the items are cleared all the same.
        if (tiles_) {
            tiles_->Remove(item.root);
        }
    }
    items_.clear();
    list_ = MxhjSchoolList();
    hovered_tile_ = nullptr;
    current_item_ = -1;
}

void FamousSchoolPage::LoadList(NativePageArea& frame, int area_id) {
    ClearTiles();
    // Each load gets a new number, so ShowList and the picture callbacks can tell a reply meant
    // for an older list and drop it.
    const int load = ++load_number_;
    // A list asked for before this one is of no use any more.
    lists_.DropWaiting();
    pictures_.DropWaiting();
    const int member_id = frame.Account().MemberId();
    // The worker only builds the result; the tiles are made on the page thread through PostToPage.
    lists_.Post([this, &frame, load, member_id, area_id](const std::atomic<bool>& stop) {
        SchoolListResult result = LoadSchoolList(member_id, area_id, stop);
        if (stop) {
            return;
        }
        // The result travels in a shared_ptr inside the posted callable, and ShowList moves it
        // out.
        auto shared = std::make_shared<SchoolListResult>(std::move(result));
        PostToPage(frame,
                   [this, load, shared](NativePageArea&) { ShowList(load, std::move(*shared)); });
    });
    // Set when the list is asked for, not when it arrives, so ShowList and ApplyFollowReply read
    // the area last requested.
    last_load_area_ = area_id;
}

void FamousSchoolPage::ShowList(int load, SchoolListResult result) {
    // Drops a reply for an older load, and one that arrives while there is no tile container.
    if (load != load_number_ || !tiles_) {
        return;
    }
    list_ = std::move(result.list);
    const std::size_t count = list_.records.size();
    if (count > kMaxSchoolTiles) {
        LogWarn(GetLogger(L"MirelDesk"),
                L"MainFrame.addMX2LayoutMXHJ: %zu schools in the reply, the first %zu shown", count,
                kMaxSchoolTiles);
    }
    // For example, 150 records give tiles for indices 0 to 99, with the one warning above.
    for (std::size_t i = 0; i < count && i < kMaxSchoolTiles; ++i) {
        AddTile(list_.records[i]);
    }
    if (last_load_area_ == kFollowedSchools) {
        SetAttentionCount();
    }
    // Counted even when no tile was built, so waiting for a shown list also ends for an empty one.
    ++loads_shown_;
}

void FamousSchoolPage::AddTile(const MxhjSchoolRecord& record) {
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* root =
        builder.Create(L"MXHJSchool.xml", nullptr, nullptr, region_.Manager());
    if (!root) {
        return;
    }
    // The tile is added before its parts are looked up. A tile that lacks any required part is
    // removed again and never enters items_.
    tiles_->Add(root);
    MxhjSchoolItem item;
    item.root = root;
    item.name = Sub(root, L"ButtonMXHJName");
    item.picture = Sub(root, L"ButtonMXHJPicture");
    item.paper_count = Sub(root, L"LabelMXHJAllSetCount");
    item.new_count = Sub(root, L"LabelMXHJIncreaseSetCount");
    item.information = Sub(root, L"RichEditMXHJInformation");
    item.follow = Sub(root, L"AttentionButton");
    item.unfollow = Sub(root, L"CancelAttentionButton");
    item.line = Sub(root, L"lineButton");
    item.record = record;
    // Information, paper_count and new_count may be missing. The five parts checked here are used
    // later without a check, by SetFollowLook, ApplyFollowReply and the picture callback.
    if (!item.name || !item.picture || !item.follow || !item.unfollow || !item.line) {
        tiles_->Remove(root);
        return;
    }
    const std::wstring name = Utf8ToWide(record.name);
    item.name->SetText(name.c_str());
    item.name->SetToolTip(name.c_str());
    if (item.information) {
        item.information->SetText(StripParagraphTags(Utf8ToWide(record.content)).c_str());
    }
    // The school id kept as user data is how FollowSchool finds the school from a clicked button.
    item.root->SetUserData(std::to_wstring(record.school_id).c_str());
    LayOutPaperCount(root, item.paper_count, record.paper_count);
    if (item.new_count) {
        item.new_count->SetText(Utf8ToWide(GetSchoolSumText(list_.sums, record.school_id)).c_str());
    }
    // SetFollowLook writes item.record.followed before push_back, so the copy kept in items_
    // carries it.
    SetFollowLook(item, record.followed);
    // The unfollow button and its line stay hidden until the pointer is over a followed tile (see
    // ShowHoveredItemFollowButtons).
    Show(item.unfollow, false);
    Show(item.line, false);
    items_.push_back(item);
    StartPictureDownload(load_number_, root, record.picture);
}

void FamousSchoolPage::StartPictureDownload(int load, DuiLib::CControlUI* tile,
                                            const std::string& picture_path) {
    const std::string url = mirel::ServicePictureUrl(picture_path);
    const std::wstring file = mirel::ServicePictureFile(kPictureKind, picture_path);
    // With no URL, no file name or no frame, no download is posted.
    if (url.empty() || file.empty() || !frame_) {
        return;  // the button keeps its skin picture
    }
    NativePageArea& frame = *frame_;
    // The tile goes along only as a value to compare; the worker never dereferences it.
    pictures_.Post([this, &frame, load, tile, url, file](const std::atomic<bool>& stop) {
        if (stop) {
            return;
        }
        const int result = mirel::DownloadServicePicture(url, file, kPictureConnectSeconds,
                                                         kPictureTotalSeconds, &stop);
        if (result != 0 || stop) {
            return;
        }
        PostToPage(frame, [this, load, tile, file](NativePageArea&) {
            // Only a tile of the list on show; the pointer is compared,
            // never followed, until it is found among them.
            const MxhjSchoolItem* item = nullptr;
            for (const MxhjSchoolItem& shown : items_) {
                item = shown.root == tile ? &shown : item;
            }
            // A picture of an earlier load is dropped, even if its tile pointer matches one of the
            // new list.
            if (load != load_number_ || !item) {
                return;
            }
            // The path is wrapped in single quotes unless it holds one, and then in double quotes;
            // for example, a'b.png gives file="a'b.png".
            const wchar_t quote = file.find(L'\'') == std::wstring::npos ? L'\'' : L'"';
            const std::wstring image = std::wstring(L"file=") + quote + file + quote;
            if (auto* button =
                    static_cast<DuiLib::CButtonUI*>(item->picture->GetInterface(L"Button"))) {
                button->SetNormalImage(image.c_str());
            }
            ++pictures_shown_;
        });
    });
}

void FamousSchoolPage::SetFollowLook(MxhjSchoolItem& item, bool followed) {
    item.record.followed = followed;
    item.follow->SetText(followed ? kFollowedText : kFollowText);
    // A followed school's follow button is disabled; unfollowing goes through the separate
    // unfollow button.
    item.follow->SetEnabled(!followed);
}

void FamousSchoolPage::FollowSchool(NativePageArea& frame, DuiLib::CControlUI* button,
                                    bool follow) {
    DuiLib::CControlUI* tile = button;
    // Four GetParent steps from the button reach the tile root, whose user data holds the school
    // id. A chain with fewer ancestors ends at null, and nothing is sent.
    for (int up = 0; tile && up < 4; ++up) {
        tile = tile->GetParent();
    }
    if (!tile) {
        return;
    }
    // wcstol gives 0 for empty or non-numeric user data.
    const int school_id = static_cast<int>(std::wcstol(tile->GetUserData().GetData(), nullptr, 10));
    const int member_id = frame.Account().MemberId();
    follows_.Post([this, &frame, follow, member_id, school_id](const std::atomic<bool>& stop) {
        const bool ok = RequestFollow(follow, member_id, school_id, stop);
        if (stop) {
            return;
        }
        // Only ids are carried, because the list may be rebuilt before the reply comes;
        // ApplyFollowReply looks the school up again.
        PostToPage(frame, [this, follow, school_id, ok](NativePageArea& target) {
            ApplyFollowReply(target, school_id, follow, ok);
        });
    });
}

void FamousSchoolPage::ApplyFollowReply(NativePageArea& frame, int school_id, bool follow,
                                        bool ok) {
    (void)frame;
    // Counted before any early return, so every reply is counted, failed or not.
    ++follow_replies_;
    const int index = FindSchoolItem(school_id);
    if (!ok || index < 0) {
        return;  // the tile stays as it is
    }
    MxhjSchoolItem& item = items_[index];
    SetFollowLook(item, follow);
    // After a follow, the unfollow button and its line show at once; after an unfollow they hide.
    Show(item.unfollow, follow);
    Show(item.line, follow);
    // Only an unfollow while the followed list is on show removes the tile.
    if (follow || !followed_view_ || last_load_area_ != kFollowedSchools) {
        return;
    }
    // Unfollowed in the followed list: the tile leaves it.
    if (hovered_tile_ == item.root) {
        // Cleared before the removal, so the page keeps no pointer to a tile that has left the
        // list.
        hovered_tile_ = nullptr;
    }
    tiles_->Remove(item.root);
    // index comes from FindSchoolItem above, and nothing has changed items_ since then.
    items_.erase(items_.begin() + index);
    SetAttentionCount();
}

void FamousSchoolPage::ShowHoveredItemFollowButtons(DuiLib::CControlUI* tile, bool show) {
    if (!tile) {
        return;
    }
    for (MxhjSchoolItem& item : items_) {
        if (item.root == tile) {
            // A tile that is not followed never shows the unfollow button, and a tile that is not
            // in items_ is ignored.
            if (item.record.followed) {
                Show(item.unfollow, show);
                Show(item.line, show);
            }
            return;
        }
    }
}

}  // namespace famous
