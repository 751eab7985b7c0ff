#pragma once
// The corpus's table of its files (MANIFEST.tsv): each file's format, what a reader must make
// of it and its reference picture.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace pixolet::test {

struct CorpusEntry {
  std::string file;       // below the corpus folder
  std::string format;     // "png", "gif", ...
  std::string expected;   // "ok", or "corrupt" or "unsupported": a reader must refuse it
  std::string reference;  // the reference picture below the corpus folder; "-" or "" for none
  std::string notes;
};

// Every file in the table's order; none without a corpus.
inline std::vector<CorpusEntry> CorpusManifest() {
  std::vector<CorpusEntry> rows;
  std::ifstream in(CorpusDir() / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    if (cols.size() < 10) continue;
    rows.push_back({cols[0], cols[1], cols[8], cols[9], cols.size() > 12 ? cols[12] : ""});
  }
  return rows;
}

// The files of one format.
inline std::vector<CorpusEntry> CorpusManifest(const std::string& format) {
  std::vector<CorpusEntry> rows;
  for (CorpusEntry& e : CorpusManifest())
    if (e.format == format) rows.push_back(std::move(e));
  return rows;
}

}  // namespace pixolet::test
