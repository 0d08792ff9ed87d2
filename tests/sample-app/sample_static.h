#pragma once
// A folder served as the application, for the benchmark that frames a real third-party web
// application: GET <path> answers with the file of that path under the folder, a folder's
// index.html for a folder.

#include <libsoup/soup.h>

#include <string>

namespace sample {

// Answers `msg` from `root`: 200 with the file, or 404 for a path that is not a file under it
// (".." segments included).
void answer_static(SoupServerMessage* msg, const std::string& root);

}  // namespace sample
