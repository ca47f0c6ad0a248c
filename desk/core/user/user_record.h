#pragma once

// The signed-in member as the main window keeps it, and the start-up's
// automatic sign-in record. Filled by the account side from the service's
// replies; copied by value between windows.

#include <string>

struct UserRecord {
    int mid = 0;           // member id; 0 = nobody
    int type = 0;          // 1 student, 2 teacher
    std::string nickname;  // texts in UTF-8
    std::string loginName;
    std::string school;
    std::string subject;
    std::string grade;
    std::string photoPath;
    std::string phone;
    std::string extra;
    int education = 0;
    int currentEdu = 0;  // 1 junior, 2 senior high school
    int province = 0;
};

// Copies every field; returns the target.
UserRecord& CopyUserRecord(UserRecord& target, const UserRecord& source);

// The automatic sign-in's record: the user, whether the service accepted
// the saved session key, and the key that was sent.
struct SessionUserRecord : UserRecord {
    int signedIn = 0;
    std::wstring sessionKey;
};
