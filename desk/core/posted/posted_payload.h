#pragma once

// Heap payloads that travel with a posted window message (a page's text, a
// list worker's record, a chosen name). The message's wParam carries a key,
// never an address: the receiver takes the payload only when this process
// handed one over under that key and of that type. A number that came from
// another process (which can send integers only), a key taken before or a
// key of another type finds nothing, so no message can make the program
// read or free memory it did not hand over itself.

#include <cstddef>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/win/ui/types.h"
#include "platform/win/ui/window.h"

namespace posted_payload {

using Deleter = void (*)(void*);

// Keeps the payload under a new key that cannot be guessed.
win::WPARAM Keep(void* payload, std::type_index type, Deleter destroy);
// The payload kept under the key with that type, given up by the store;
// null when there is none.
void* Release(win::WPARAM key, std::type_index type);
// How many payloads wait to be taken (for tests).
std::size_t Waiting();

template <typename T>
void Destroy(void* payload) {
    delete static_cast<T*>(payload);
}

}  // namespace posted_payload

// Hands the payload to the store; its key goes in the message.
template <typename T>
win::WPARAM HandOverPayload(std::unique_ptr<T> payload) {
    return posted_payload::Keep(payload.release(), std::type_index(typeid(T)),
                                &posted_payload::Destroy<T>);
}

// The receiver's side: the payload handed over under the key, or null.
template <typename T>
std::unique_ptr<T> TakePayload(win::WPARAM key) {
    return std::unique_ptr<T>(
        static_cast<T*>(posted_payload::Release(key, std::type_index(typeid(T)))));
}

// Posts the message with the payload's key in wParam. When the post fails
// the payload is freed at once; false then.
template <typename T>
bool PostPayload(win::HWND window, win::UINT message, std::unique_ptr<T> payload,
                 win::LPARAM lparam = 0) {
    const win::WPARAM key = HandOverPayload(std::move(payload));
    if (win::PostMessageW(window, message, key, lparam)) {
        return true;
    }
    TakePayload<T>(key);
    return false;
}
