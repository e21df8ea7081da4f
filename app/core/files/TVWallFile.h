#pragma once

#include <QString>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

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

// Whether the TVWALL root carries the wall's size; without it the wall
// reads no monitor.
bool HasWallSize(const tinyxml2::XMLElement &root);

// Whether the wall reads an element under the root, from the first MONITOR
// on, as a monitor: it carries the five values a monitor is built from. The
// first element that does not ends the reading.
bool ReadsAsMonitor(const tinyxml2::XMLElement &element);

// Loads the layout file into doc: 0; -102 when it is missing or cannot be
// read (a damaged file, or one over kMaxTVWallFileBytes, is set aside and
// reported, XmlModelFile::LoadXmlModel); kTooManyMonitors when the wall would read
// more monitors of it than a wall may hold (HasWallSize, ReadsAsMonitor):
// then doc is cleared, and the file is moved aside and reported as damaged,
// keptAs telling where it went (empty: left in place). Nothing is built of
// such a file.
int Load(tinyxml2::XMLDocument &doc, const QString &path, QString *keptAs = nullptr);

} // namespace TVWallFile
