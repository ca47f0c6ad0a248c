// The browser client's section bookkeeping on its own: the marks by kind,
// their bounds, and the numbering of payment pop-ups.

#include "desk/browser/section_state.h"

#include <gtest/gtest.h>

namespace {

// The kinds -1, kKindFlags and 1000 lie outside the marks. Setting them changes nothing, reading
// them gives false, and MakeOnlyActive clears every other active mark.
TEST(SectionState, MarksStayInsideTheirKinds) {
    SectionState sections;
    EXPECT_TRUE(sections.IsLoaded(kSectionSy)) << "the main browser's page";
    EXPECT_EQ(sections.PendingKind(), kPopupNone);
    for (int kind : {-1, static_cast<int>(kKindFlags), 1000}) {
        sections.SetLoaded(kind, true);
        sections.SetActive(kind, true);
        EXPECT_FALSE(sections.IsLoaded(kind)) << kind;
        EXPECT_FALSE(sections.IsActive(kind)) << kind;
    }
    sections.SetActive(kSectionTx, true);
    sections.MakeOnlyActive(kSectionGrzx);
    EXPECT_FALSE(sections.IsActive(kSectionTx));
    EXPECT_TRUE(sections.IsActive(kSectionGrzx));
}

// Pending marks exist only for Msct, Grzx and Mxhj, so SetPending on Tx is ignored, while
// SetOnlyPending(Tx) still clears all three. Of Mxhj and Ctbj, only Mxhj keeps a redirect count;
// Ctbj reads 0.
TEST(SectionState, OnlyTheThreeOwnBrowserSectionsHavePageMarks) {
    SectionState sections;
    sections.SetPending(kSectionGrzx, true);
    sections.SetOnlyPending(kSectionMsct);
    EXPECT_TRUE(sections.IsPending(kSectionMsct));
    EXPECT_FALSE(sections.IsPending(kSectionGrzx));
    sections.SetPending(kSectionTx, true);
    EXPECT_FALSE(sections.IsPending(kSectionTx));
    sections.SetOnlyPending(kSectionTx);
    for (SectionKind kind : {kSectionMsct, kSectionGrzx, kSectionMxhj}) {
        EXPECT_FALSE(sections.IsPending(kind)) << "another tab clears all three: " << kind;
    }
    sections.SetRedirecting(kSectionMxhj, 1);
    sections.SetRedirecting(kSectionCtbj, 1);
    EXPECT_EQ(sections.Redirecting(kSectionMxhj), 1);
    EXPECT_EQ(sections.Redirecting(kSectionCtbj), 0);
    EXPECT_EQ(sections.OwnBrowserId(kSectionMsct), SectionState::kNoBrowserId);
}

// Each call returns the next kind up from kFirstPaymentKind, makes it the pending kind and marks
// it loaded. The empty loop runs until the call returns kKindFlags + 1, a kind that is still
// recorded as pending but has no loaded mark.
TEST(SectionState, PaymentPopUpsCountUpAndMarkOnlyKindsThatHaveAMark) {
    SectionState sections;
    EXPECT_EQ(sections.NextPaymentKind(), kFirstPaymentKind);
    EXPECT_EQ(sections.NextPaymentKind(), kFirstPaymentKind + 1);
    EXPECT_EQ(sections.PendingKind(), kFirstPaymentKind + 1);
    EXPECT_TRUE(sections.IsLoaded(kFirstPaymentKind + 1));
    while (sections.NextPaymentKind() < kKindFlags + 1) {
    }
    EXPECT_EQ(sections.PendingKind(), kKindFlags + 1) << "numbering goes on past the marks";
    EXPECT_FALSE(sections.IsLoaded(kKindFlags + 1));
}

}  // namespace
