// The session's rules: what each event changes and keeps, and what its
// listeners hear.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "desk/core/session/session.h"

// A change by its name in a failure's message.
void PrintTo(SessionChange change, std::ostream* out) {
    static const char* const kNames[] = {"kSignedIn",        "kSignedOut",   "kPageSignInFailed",
                                         "kAutoSignInTaken", "kLevelChosen", "kAreaChosen",
                                         "kRecordEdited"};
    *out << kNames[static_cast<int>(change)];
}

namespace {

using Heard = std::vector<SessionChange>;

UserRecord Member(int mid, int province) {
    UserRecord user;
    user.mid = mid;
    user.type = 2;
    user.nickname = "n" + std::to_string(mid);
    user.province = province;
    return user;
}

// Records what a session tells, for as long as it lives.
struct Ear {
    explicit Ear(Session& session, SessionStage stage = SessionStage::kViews)
        : subscription(
              session.Listen(stage, [this](SessionChange change) { heard.push_back(change); })) {}
    Heard heard;
    Session::Subscription subscription;
};

TEST(Session, EveryWayOfSigningInSetsWhatThePagesAndTheWindowRead) {
    struct Case {
        const char* what;
        std::function<void(Session&, const UserRecord&)> sign_in;
        int mid;
        int province;
        std::wstring id_text;
        int area;
        std::wstring key;
        int page_mid;
    } cases[] = {
        {"a member of a province", [](Session& s, const UserRecord& u) { s.SignIn(u); }, 1001, 5,
         L"1001", 5, L"earlier", -1},
        {"no province counts as the first", [](Session& s, const UserRecord& u) { s.SignIn(u); },
         1002, 0, L"1002", 1, L"earlier", -1},
        // An accepted session without a member id: the text follows the id
        // and keeps nothing of the member before.
        {"member id 0", [](Session& s, const UserRecord& u) { s.SignIn(u); }, 0, 3, L"0", 3,
         L"earlier", -1},
        {"with a key", [](Session& s, const UserRecord& u) { s.SignIn(u, L"new"); }, 1003, 4,
         L"1003", 4, L"new", -1},
        {"a page's", [](Session& s, const UserRecord& u) { s.PageSignedIn(u); }, 1004, 6, L"1004",
         6, L"earlier", 1004},
    };
    for (const Case& c : cases) {
        Session session;
        session.SignIn(Member(77, 9), L"earlier");
        session.ChooseLevel(1);
        Ear ear(session);
        c.sign_in(session, Member(c.mid, c.province));
        EXPECT_EQ(ear.heard, Heard{SessionChange::kSignedIn}) << c.what;
        EXPECT_TRUE(session.IsSignedIn()) << c.what;
        EXPECT_EQ(session.MemberId(), c.mid) << c.what;
        EXPECT_EQ(session.UserType(), 2) << c.what;
        EXPECT_EQ(session.User().nickname, "n" + std::to_string(c.mid)) << c.what;
        EXPECT_EQ(session.UserIdText(), c.id_text) << c.what;
        EXPECT_EQ(session.HomeAreaId(), c.area) << c.what;
        EXPECT_EQ(session.MxhjAreaId(), c.area) << c.what;
        EXPECT_EQ(session.SessionKey(), c.key) << c.what;
        EXPECT_EQ(session.PageLoginMid(), c.page_mid) << c.what;
        EXPECT_EQ(session.EducationLevel(), 1) << c.what << ": the level is the program's";
    }
}

TEST(Session, ASignOutDropsTheMemberIdAndKeepsTheRecordAndTheProgramsChoices) {
    Session session;
    session.ChooseLevel(1);
    session.SignIn(Member(1001, 4), L"key");
    session.ChooseArea(7);
    Ear ear(session);
    session.SignOut();
    EXPECT_EQ(ear.heard, Heard{SessionChange::kSignedOut});
    EXPECT_FALSE(session.IsSignedIn());
    EXPECT_EQ(session.MemberId(), 0);
    EXPECT_EQ(session.UserType(), 0);
    EXPECT_EQ(session.UserIdText(), L"0");
    // The record and the key wait for the next sign-in, which replaces them.
    EXPECT_EQ(session.User().mid, 1001);
    EXPECT_EQ(session.SessionKey(), L"key");
    EXPECT_EQ(session.EducationLevel(), 1);
    EXPECT_EQ(session.HomeAreaId(), 4);
    EXPECT_EQ(session.MxhjAreaId(), 7);
}

TEST(Session, APagesFailedSignInDropsTheMarkAndLeavesTheRecordForTheNextSignIn) {
    Session session;
    session.PageSignedIn(Member(8, 5));
    Ear ear(session);
    session.PageSignInFailed();
    EXPECT_EQ(ear.heard, Heard{SessionChange::kPageSignInFailed});
    EXPECT_FALSE(session.IsSignedIn());
    EXPECT_EQ(session.PageLoginMid(), 0);
    EXPECT_EQ(session.MemberId(), 8);
    EXPECT_EQ(session.User().nickname, "n8");
}

TEST(Session, TheAutomaticSignInKeepsTheMemberOnlyForAnAcceptedSessionAndSignsInWhenApplied) {
    SessionUserRecord refused;
    refused.mid = 5;
    refused.province = 3;
    refused.sessionKey = L"old";
    Session session;
    Ear ear(session);
    session.TakeAutoSignIn(refused);
    EXPECT_EQ(session.AutoSignInResult(), 0);
    EXPECT_EQ(session.User().mid, 0);
    EXPECT_TRUE(session.SessionKey().empty());

    SessionUserRecord accepted = refused;
    accepted.signedIn = 1;
    session.TakeAutoSignIn(accepted);
    EXPECT_EQ(session.AutoSignInResult(), 1);
    EXPECT_EQ(session.User().mid, 5);
    EXPECT_EQ(session.SessionKey(), L"old");
    EXPECT_FALSE(session.IsSignedIn()) << "signed in once the session is applied";
    EXPECT_EQ(session.UserIdText(), L"0");

    session.ApplyAutoSignIn();
    EXPECT_TRUE(session.IsSignedIn());
    EXPECT_EQ(session.MemberId(), 5);
    EXPECT_EQ(session.UserIdText(), L"5");
    EXPECT_EQ(session.HomeAreaId(), 3);
    EXPECT_EQ(session.SessionKey(), L"old");
    EXPECT_EQ(ear.heard, (Heard{SessionChange::kAutoSignInTaken, SessionChange::kAutoSignInTaken,
                                SessionChange::kSignedIn}));
}

// A choice is heard when it changes what is in force, and only then.
TEST(Session, ChoicesAndEditsChangeOnlyTheirOwnValue) {
    Session session;
    session.SignIn(Member(1001, 4), L"key");
    Ear ear(session);

    session.ChooseLevel(2);
    session.ChooseArea(4);
    EXPECT_TRUE(ear.heard.empty()) << "the level and area already in force";

    session.ChooseLevel(1);
    session.ChooseArea(9);
    EXPECT_EQ(session.EducationLevel(), 1);
    EXPECT_EQ(session.MxhjAreaId(), 9);
    EXPECT_EQ(session.HomeAreaId(), 4) << "the home section keeps the member's province";

    // The personal centre's edit: the texts change; the member id and type
    // are the sign-in's, whatever the record handed in says.
    UserRecord edited = session.User();
    edited.school = "s";
    edited.nickname = "renamed";
    edited.mid = 2;
    edited.type = 1;
    session.EditRecord(edited);
    EXPECT_EQ(session.User().school, "s");
    EXPECT_EQ(session.User().nickname, "renamed");
    EXPECT_EQ(session.User().mid, 1001);
    EXPECT_EQ(session.User().type, 2);
    EXPECT_EQ(session.MemberId(), 1001);
    EXPECT_EQ(session.UserIdText(), L"1001");
    EXPECT_EQ(session.SessionKey(), L"key");
    EXPECT_TRUE(session.IsSignedIn());
    EXPECT_EQ(ear.heard, (Heard{SessionChange::kLevelChosen, SessionChange::kAreaChosen,
                                SessionChange::kRecordEdited}));
}

TEST(Session, ARemovedListenerHearsNothingEvenInTheMiddleOfAChange) {
    Session session;
    Ear kept(session);
    auto removed = std::make_unique<Ear>(session);
    session.ChooseLevel(1);
    removed.reset();
    session.ChooseLevel(2);
    EXPECT_EQ(kept.heard, (Heard{SessionChange::kLevelChosen, SessionChange::kLevelChosen}));

    // Reset, and a subscription moved away from, end the listening too.
    Ear reset(session);
    reset.subscription.Reset();
    Ear moved_from(session);
    Session::Subscription moved_to = std::move(moved_from.subscription);
    session.ChooseLevel(1);
    EXPECT_TRUE(reset.heard.empty());
    EXPECT_EQ(moved_from.heard, Heard{SessionChange::kLevelChosen}) << "heard through moved_to";
    moved_to = Session::Subscription();
    session.ChooseLevel(2);
    EXPECT_EQ(moved_from.heard, Heard{SessionChange::kLevelChosen});

    // A listener that removes a later one while it hears: the later one is
    // not told, this time or after.
    int later_told = 0;
    Session::Subscription later;
    Session::Subscription remover =
        session.Listen(SessionStage::kViews, [&later](SessionChange) { later.Reset(); });
    later = session.Listen(SessionStage::kViews, [&later_told](SessionChange) { ++later_told; });
    session.SignOut();
    session.SignIn(Member(1, 1));
    EXPECT_EQ(later_told, 0);
}

TEST(Session, AListenerThatChangesTheSessionOrListensAgainSeesItThrough) {
    Session session;
    Ear first(session);
    Ear* late = nullptr;
    std::unique_ptr<Ear> late_owner;
    // On a sign-in the stored area is chosen, and a new listener joins:
    // the area is heard by all, the joiner hears from the next change on.
    Session::Subscription chooser = session.Listen(SessionStage::kViews, [&](SessionChange change) {
        if (change != SessionChange::kSignedIn) {
            return;
        }
        session.ChooseArea(12);
        if (!late_owner) {
            late_owner = std::make_unique<Ear>(session);
            late = late_owner.get();
        }
    });
    session.SignIn(Member(5, 3));
    EXPECT_EQ(session.MxhjAreaId(), 12);
    EXPECT_EQ(first.heard, (Heard{SessionChange::kSignedIn, SessionChange::kAreaChosen}));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->heard.empty());
    session.SignOut();
    EXPECT_EQ(late->heard, Heard{SessionChange::kSignedOut});
}

// The stages, not the order in which the listeners started, say who hears a
// change first: the owners that complete the state, then the views, then
// the sections, which read the level an owner applied.
TEST(Session, EveryStageHearsAChangeBeforeTheNextWhateverTheOrderOfListening) {
    Session session;
    std::vector<std::string> told;
    auto listen = [&](SessionStage stage, std::string name) {
        return session.Listen(stage, [&, name](SessionChange change) {
            if (change == SessionChange::kSignedIn) {
                told.push_back(name + " " + std::to_string(session.EducationLevel()));
            }
        });
    };
    const Session::Subscription sections = listen(SessionStage::kSections, "sections");
    const Session::Subscription panel = listen(SessionStage::kViews, "panel");
    const Session::Subscription level =
        session.Listen(SessionStage::kStateOwners, [&](SessionChange change) {
            if (change == SessionChange::kSignedIn) {
                told.push_back("level");
                session.ChooseLevel(1);
            }
        });
    const Session::Subscription lists = listen(SessionStage::kViews, "lists");
    const Session::Subscription region = listen(SessionStage::kStateOwners, "region");
    session.SignIn(Member(5, 3));
    EXPECT_EQ(told,
              (std::vector<std::string>{"level", "region 1", "panel 1", "lists 1", "sections 1"}));
}

// A change made while another is being told waits until that one has
// reached every listener, so that every listener, of whatever stage, hears
// the changes in the order they were made.
TEST(Session, AChangeMadeWhileAnotherIsToldIsHeardAfterItByEveryone) {
    using Step = std::function<void(Session&)>;
    const struct Case {
        const char* what;
        Step before;
        Step change;
        // What the listener that changes the session does as it hears each
        // change.
        std::vector<std::pair<SessionChange, Step>> reactions;
        Heard heard;
    } cases[] = {
        {"the area chosen on a sign-in",
         [](Session&) {},
         [](Session& s) { s.SignIn(Member(5, 3)); },
         {{SessionChange::kSignedIn, [](Session& s) { s.ChooseArea(12); }}},
         {SessionChange::kSignedIn, SessionChange::kAreaChosen}},
        {"a member signed in on a sign-out",
         [](Session& s) { s.SignIn(Member(5, 3)); },
         [](Session& s) { s.SignOut(); },
         {{SessionChange::kSignedOut, [](Session& s) { s.SignIn(Member(6, 4)); }}},
         {SessionChange::kSignedOut, SessionChange::kSignedIn}},
        {"two changes on a sign-in, and one more on the first of them",
         [](Session&) {},
         [](Session& s) { s.SignIn(Member(5, 3)); },
         {{SessionChange::kSignedIn,
           [](Session& s) {
               s.ChooseLevel(1);
               s.ChooseArea(12);
           }},
          {SessionChange::kLevelChosen, [](Session& s) { s.EditRecord(Member(5, 3)); }}},
         {SessionChange::kSignedIn, SessionChange::kLevelChosen, SessionChange::kAreaChosen,
          SessionChange::kRecordEdited}},
    };
    for (const Case& c : cases) {
        Session session;
        c.before(session);
        Ear earlier(session, SessionStage::kStateOwners);
        const Session::Subscription reacting =
            session.Listen(SessionStage::kStateOwners, [&](SessionChange change) {
                for (const auto& [on, step] : c.reactions) {
                    if (on == change) {
                        step(session);
                    }
                }
            });
        Ear owner(session, SessionStage::kStateOwners);
        Ear view(session, SessionStage::kViews);
        Ear sections(session, SessionStage::kSections);
        c.change(session);
        EXPECT_EQ(earlier.heard, c.heard) << c.what;
        EXPECT_EQ(owner.heard, c.heard) << c.what;
        EXPECT_EQ(view.heard, c.heard) << c.what;
        EXPECT_EQ(sections.heard, c.heard) << c.what;
    }
}

// A listener that starts while a change is being told hears the changes
// made after it started, also those still waiting to be told, and none
// before.
TEST(Session, AListenerThatStartsDuringANoticeHearsTheChangesMadeAfterIt) {
    Session session;
    std::unique_ptr<Ear> late;
    const Session::Subscription joining =
        session.Listen(SessionStage::kStateOwners, [&](SessionChange change) {
            if (change != SessionChange::kSignedIn) {
                return;
            }
            session.ChooseLevel(1);
            late = std::make_unique<Ear>(session, SessionStage::kStateOwners);
            session.ChooseArea(12);
        });
    session.SignIn(Member(5, 3));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->heard, Heard{SessionChange::kAreaChosen});
}

// A listener that throws leaves no change waiting, and the next change is
// told to everyone.
TEST(Session, AListenerThatThrowsLeavesTheSessionTellingTheNextChange) {
    Session session;
    bool thrown = false;
    const Session::Subscription throwing =
        session.Listen(SessionStage::kStateOwners, [&](SessionChange change) {
            if (change == SessionChange::kSignedIn && !thrown) {
                thrown = true;
                session.ChooseArea(12);
                throw std::runtime_error("a listener's fault");
            }
        });
    Ear ear(session);
    EXPECT_THROW(session.SignIn(Member(5, 3)), std::runtime_error);
    session.SignOut();
    EXPECT_EQ(ear.heard, Heard{SessionChange::kSignedOut});
}

TEST(Session, ASubscriptionThatOutlivesItsSessionDoesNothing) {
    Session::Subscription left;
    {
        Session session;
        left = session.Listen(SessionStage::kViews, [](SessionChange) {});
    }
    left.Reset();
    Session::Subscription moved = std::move(left);
}

}  // namespace
