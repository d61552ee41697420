/*
 * Gathers dash patterns and layer linetypes as the drawing's header and tables are read, then
 * works out which pattern an entity draws with and cuts a path into dashes and dots. The take
 * methods fill two maps and a scale that the const methods read, so the tables have to be taken
 * before entities are resolved. nameFor yields a name, pattern turns that name into elements or
 * nullptr for a plain line, and dashPieces lays those elements along a path with a scale its
 * caller passes in.
 */
#include "prep/linetypes.h"

#include <algorithm>
#include <cmath>

#include "dos_rules/ascii_case.h"
#include "prep/drawing.h"

namespace quilmar::prep {

std::size_t CaseBlindHash::operator()(std::string_view name) const {
  std::size_t hash = 14695981039346656037ULL;  // FNV-1a
  // The folding must match CaseBlindEqual: names that compare equal have to hash equal, or a map
  // lookup would miss them.
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(upperAscii(c))) * 1099511628211ULL;
  return hash;
}

bool CaseBlindEqual::operator()(std::string_view a, std::string_view b) const {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

double LinePattern::period() const {
  double sum = 0;
  for (const double element : elements) sum += std::abs(element);
  return sum;
}

bool LinePattern::solid() const {
  const bool anyGap = std::any_of(elements.begin(), elements.end(), [](double e) { return e < 0; });
  // A pattern without a gap is solid even when it holds dots, so {0.5, 0} is a plain line. The
  // negated test also catches a NaN period.
  return !anyGap || !(period() > 0) || !std::isfinite(period());
}

void Linetypes::takeHeaderValue(std::string_view variable, const GroupPair& value) {
  if (variable != "$LTSCALE" || value.code != 40) return;
  const double scale = numberOf(value);
  if (scale > 0 && std::isfinite(scale)) scale_ = scale;
}

void Linetypes::takeLinetype(const Entity& linetype) {
  if (!linetype.has(2)) return;
  LinePattern pattern;
  for (const GroupPair& pair : linetype.pairs)
    if (pair.code == 49) pattern.elements.push_back(numberOf(pair));
  const std::string name(trimmedText(linetype.text(2)));
  // A solid entry erases an earlier pattern of the same name, so the last definition wins and
  // pattern() then gives nullptr.
  if (pattern.solid()) patterns_.erase(name);
  else patterns_.insert_or_assign(name, std::move(pattern));
}

void Linetypes::takeLayer(const Entity& layer) {
  if (!layer.has(2) || !layer.has(6)) return;
  ofLayer_.insert_or_assign(std::string(trimmedText(layer.text(2))), std::string(trimmedText(layer.text(6))));
}

std::string_view Linetypes::nameFor(const Entity& entity, std::string_view byBlock) const {
  const CaseBlindEqual same;
  const std::string_view own = trimmedText(entity.text(6));
  if (same(own, "BYBLOCK")) return byBlock;
  if (!own.empty() && !same(own, "BYLAYER")) return own;
  const auto found = ofLayer_.find(trimmedText(entity.layer()));
  return found == ofLayer_.end() ? std::string_view() : std::string_view(found->second);
}

const LinePattern* Linetypes::pattern(std::string_view name) const {
  if (name.empty() || patterns_.empty()) return nullptr;
  const auto found = patterns_.find(name);
  return found == patterns_.end() ? nullptr : &found->second;
}

double pathLength(std::span<const Vec2> path) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) sum += length(path[i + 1] - path[i]);
  return sum;
}

double piecesAlong(double along, const LinePattern& pattern, double scale) {
  const double period = pattern.period() * scale;
  if (!(period > 0)) return 0;
  // Dots count and gaps do not, and a part period counts as a whole one: 9.5 along {0.5, -0.25, 0,
  // -0.25} at scale 1 gives 10 periods of 2 pieces, 20.
  const auto drawn = static_cast<double>(
      std::count_if(pattern.elements.begin(), pattern.elements.end(), [](double e) { return e >= 0; }));
  return std::ceil(along / period) * drawn;
}

DashPieces dashPieces(std::span<const Vec2> path, const LinePattern& pattern, double scale) {
  DashPieces pieces;
  // Past this test the pattern has a gap, so elements[0] exists and a round of the elements uses
  // up length; with dots alone the inner loop would not advance.
  if (path.size() < 2 || pattern.solid() || !(scale > 0)) return pieces;
  const std::vector<double>& elements = pattern.elements;
  std::size_t element = 0;
  double left = std::abs(elements[0]) * scale;  // of the current element
  std::vector<Vec2> dash;  // the dash being laid, open across vertices
  auto startElement = [&](Vec2 at) {
    if (elements[element] > 0) dash.assign(1, at);
    else if (elements[element] == 0) pieces.dots.push_back(at);
  };
  auto endElement = [&](Vec2 at) {
    if (elements[element] > 0) {
      dash.push_back(at);
      pieces.dashes.push_back(std::move(dash));
      dash.clear();
    }
    element = (element + 1) % elements.size();
    left = std::abs(elements[element]) * scale;
  };
  startElement(path[0]);
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Vec2 from = path[i];
    const Vec2 step = path[i + 1] - from;
    const double span = length(step);
    // A repeated vertex is skipped, since the division by span below needs a length.
    if (span == 0) continue;
    double done = 0;
    // An element ending exactly on the vertex ends here. {1, -0.5} along a length of 3 gives
    // dashes 0 to 1 and 1.5 to 2.5; the dash begun at 3 has one point and is dropped at the end.
    while (span - done >= left) {
      done += left;
      const Vec2 at = from + (done / span) * step;
      endElement(at);
      startElement(at);
    }
    // What remains of the element carries over to the next segment, which keeps the pattern
    // continuous round corners.
    left -= span - done;
    if (!dash.empty() && (dash.back().x != path[i + 1].x || dash.back().y != path[i + 1].y))
      dash.push_back(path[i + 1]);
  }
  if (dash.size() >= 2) pieces.dashes.push_back(std::move(dash));
  return pieces;
}

}  // namespace quilmar::prep
