#pragma once

// Engine downloads of the browser clients, for their tests: the service on
// port 80 (the only port Grablet speaks to), the user's download folder and
// store, attachments served by rule, the Save dialog or a prompt answered
// when it shows, and the checks that a file landed through Grablet and that
// the page heard "cancelDown".

#include <cstdint>
#include <string>

#include "desk/browser/tests/web_client_fixture.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer_windows/download/tests/prompt_windows_fixture.h"
#include "desk/ui/modal_turn.h"

namespace web_client_test {

// `size` bytes, the same for the same seed.
std::string Bytes(size_t size, uint32_t seed);

// Answers the next Save dialog (a path, or cancel when empty) or closes the
// next prompt box once it is on the screen; gives up after ten seconds.
void AnswerWhenShown(const std::string& path, bool prompt);

class DownloadRouteTest : public WebClientTest {
protected:
    DownloadRouteTest();

    void SetUp() override;
    void TearDown() override;

    // The path serves bytes as an attachment suggested as `name`; the bytes.
    std::string ServeAttachment(const std::string& path, const std::string& name, uint32_t seed);
    // Runs a page's own script (no input of the user's behind it).
    void Run(CefRefPtr<CefBrowser> page, const std::string& script);
    // The user clicks the page, whose answer to the press is `script`: the
    // click is an event on the page's view as the display delivers it, so
    // what the script asks for is the user's.
    void RunAsClicked(CefRefPtr<CefBrowser> page, const std::string& script);
    // The task that lands in `file` finished with the bytes, and is in the
    // store.
    bool Landed(const std::string& file, const std::string& bytes);
    // How often the page reported "cancelDown" with the value.
    size_t Told(const std::string& value);

    std::string folder_;
    std::string store_;
    // What the program's transfer windows lend the main window's client.
    DownloadList list_;
    ModalTurns turns_;
    DownloadPromptWindows prompts_{turns_};

private:
    int clicks_ = 0;
};

}  // namespace web_client_test
