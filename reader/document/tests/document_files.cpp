/*
 * Test helpers that give document tests fixture files, encoded .mr documents and rendered pages.
 * WriteDocument encodes plain text with the deployment key from DeploymentKey, and PageFor builds
 * the page for such a file. ExpectGolden checks a page against a stored golden file. ScopedEnv
 * changes one environment variable for a scope and puts back the earlier state when the scope
 * ends.
 */
#include "reader/document/tests/document_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include "common/sysutil/text_conversion.h"
#include "reader/document/page_envelope.h"
#include "tests/support/test_home.h"
#include "tools/mrdoc/document_writer.h"

namespace mirel::reader::test {

std::string FixtureDir() {
    // When MIREL_SOURCE_DIR is unset the path is taken relative to the working directory.
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    return std::string(source ? source : ".") + "/reader/document/tests/fixtures";
}

std::string ReadFixture(const std::string& name) {
    const std::string path = FixtureDir() + "/" + name;
    // A missing fixture is reported, but the test keeps running with whatever ReadFile returns.
    EXPECT_TRUE(mirel::test::PathExists(path)) << path;
    return mirel::test::ReadFile(path);
}

void DeploymentKey(DocumentKey& key) {
    ASSERT_TRUE(GetDocumentKey(key));
}

std::wstring WriteDocument(const std::string& path, const std::string& plain) {
    DocumentKey key;
    DeploymentKey(key);
    // The document is encoded by the same library the mrdoc tool uses, so the reader reads what
    // the tool would write.
    mirel::test::WriteFile(path, mrdoc::EncodeDocument(plain, key));
    return Wide(path);
}

std::string PageFor(const std::wstring& path, int answers) {
    std::string page;
    QuestionEntryList entries;
    BuildDocumentPage(page, path, answers, entries);
    return page;
}

void ExpectGolden(const std::string& goldenName, const std::string& page) {
    const std::string path = FixtureDir() + "/" + goldenName;
    const char* update = std::getenv("MIREL_UPDATE_GOLDENS");
    // Only the exact value "1" rewrites the golden; any other value, or none, compares.
    if (update && std::string(update) == "1") {
        mirel::test::WriteFile(path, page);
        return;
    }
    ASSERT_TRUE(mirel::test::PathExists(path))
        << "no golden " << path << " (MIREL_UPDATE_GOLDENS=1 writes it)";
    EXPECT_EQ(mirel::test::ReadFile(path), page) << "page differs from " << path;
}

std::wstring Wide(const std::string& utf8) {
    return Utf8ToWide(utf8);
}

// The earlier value is saved only when the variable already exists, so the destructor can tell
// restore from unset.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    // The final argument 1 replaces any existing value.
    setenv(name, value, 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        // The variable was absent before the scope, so it is removed rather than set to an empty
        // string.
        unsetenv(name_.c_str());
    }
}

}  // namespace mirel::reader::test
