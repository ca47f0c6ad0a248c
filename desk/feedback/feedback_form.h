#pragma once

// The feedback form without its window: the checks of its fields, the
// multipart fields of a submission, and how the service's reply is judged.

#include <string>
#include <vector>

#include "common/net/multipart.h"

// A field's state: not judged yet, valid, invalid.
enum FeedbackFieldState { kFieldUnjudged = -1, kFieldValid = 0, kFieldInvalid = 1 };

bool IsValidQq(const std::wstring& text);
bool IsValidPhone(const std::wstring& text);
bool IsValidEmail(const std::wstring& text);

// What a submission sends. A contact whose state is not valid is sent
// empty.
struct FeedbackForm {
    std::wstring suggestion;
    std::wstring qq;
    std::wstring phone;
    std::wstring email;
    int qq_state = kFieldUnjudged;
    int phone_state = kFieldUnjudged;
    int email_state = kFieldUnjudged;
    std::wstring picture_path;  // empty: no picture
    std::wstring picture_name;
};

// The form's fields in the service's order: content, qq, phone, email,
// osVersion (the client's version), apkVersion (the system's version),
// apkType "1", and imageFile when a picture was chosen. The two version
// names read as if swapped; they are the service's own and stay so.
std::vector<mirel::HttpFormField> BuildFeedbackFields(const FeedbackForm& form,
                                                      const std::wstring& client_version,
                                                      const std::wstring& os_version);

// The address the form is posted to.
std::wstring FeedbackUrl();

// True only when the post succeeded and the service answered 0: the answer
// "0" (mirel::ServiceAnswer: the number or the text, with white space, a
// byte-order mark or a plain envelope around it), or an object whose
// "status" is 0 (or "0") beside other members. The reply is read to the end
// of its first value; what follows it is let be, but a reply holding
// "<html>" is a failure whatever comes before it. A reply that merely holds
// a "0" ("10", an HTML page, {"msg": "0"}) is a failure.
bool IsFeedbackAccepted(int post_result, const std::string& reply);
