#pragma once

#include <QString>

namespace tinyxml2 { class XMLDocument; }

// The operator's TV-wall layout (TVWall.xml) and the bound on its monitors,
// which the wall's editor and its readers share.
namespace TVWallFile {

// The most monitors a wall holds, drawn or read. The default 800 x 600 wall
// holds 117 at the densest an operator can draw them (the smallest monitor,
// 61 x 61 pixels, side by side on shared lines: 13 x 9); a few more leave
// room for a wall drawn a little larger. Each monitor is a set of widgets: a
// file of thousands took minutes and gigabytes to open.
constexpr int kMostMonitors = 120;

// Load's result for a file with more than kMostMonitors monitors.
constexpr int kTooManyMonitors = -402;

// Loads the layout file into doc: 0; -102 when it is missing or cannot be
// read (a damaged file, or one over kMaxTVWallFileBytes, is set aside and
// reported, detail::LoadXmlModel); kTooManyMonitors when it holds more
// monitors than a wall may (counted as the wall reads them: the first MONITOR
// under the TVWALL root and every element after it): then doc is cleared,
// and the file is moved aside and reported as damaged, keptAs telling where
// it went (empty: left in place). Nothing is built of such a file.
int Load(tinyxml2::XMLDocument &doc, const QString &path, QString *keptAs = nullptr);

} // namespace TVWallFile
