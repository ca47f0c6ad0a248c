#pragma once

#include <string>

#include "reader/document/document_key.h"

namespace mirel::reader::test {

// Folder of the fixtures and golden pages in the source tree.
std::string FixtureDir();
// A fixture's bytes; fails the test when it cannot be read.
std::string ReadFixture(const std::string& name);

// The deployment's key (setting or build default); fails the test without it.
void DeploymentKey(DocumentKey& key);

// Writes `plain` as a .mr document under the deployment's key.
std::wstring WriteDocument(const std::string& path, const std::string& plain);

// The whole page the reader shows for a document (BuildDocumentPage), with
// answers hidden (0) or shown (1).
std::string PageFor(const std::wstring& path, int answers = 0);

// Compares a page with its golden file. With MIREL_UPDATE_GOLDENS=1 in the
// environment the golden is written instead (then read it against the
// format before committing it).
void ExpectGolden(const std::string& goldenName, const std::string& page);

std::wstring Wide(const std::string& utf8);

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace mirel::reader::test
