#pragma once
// Files for the tests of downloads: GET /download answers with a file that the query describes.
//
//   name=<text>         the name suggested in Content-Disposition (filename*, so any byte goes)
//   disposition=none    no Content-Disposition at all (default: attachment)
//   type=<mime type>    the Content-Type (default application/octet-stream)
//   size=<bytes>        the length (default 2000); the content is "0123456789" repeated
//   cut=1               announce the whole length, send half, then drop the connection

#include <libsoup/soup.h>

#include "sample_download_content.h"

namespace sample {

// Answers `msg` when it asks for a download; false when it is for something else.
bool answer_download(SoupServerMessage* msg);

}  // namespace sample
