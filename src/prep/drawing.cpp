/*
 * Turns a run of group-code pairs into a Drawing, or into entities handed out one at a time. The
 * section readers are templates over a pair source, so pairs held in memory and pairs streamed
 * from bytes go through the same code. A source stands on a current pair; a reader consumes what
 * it understands and leaves the source on the first pair it does not own, usually the next code 0.
 * Numbers are converted when first asked for and then kept in their pair.
 */
#include "prep/drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "dos_rules/ascii_case.h"
#include "prep/short_decimal.h"

namespace quilmar::prep {
namespace {

constexpr int kLayerFrozen = 1;
constexpr int kBlockExternal = 4;

// `name` is upper-case; compared without making the upper-cased copy of the value.
bool isKindName(const GroupPair& pair, std::string_view name) {
  if (pair.code != 0) return false;
  const std::string_view text = trimmedText(pair.value);
  return text.size() == name.size() &&
         std::equal(text.begin(), text.end(), name.begin(),
                    [](char c, char upper) { return upperAscii(c) == upper; });
}

// `pair` as the slot-th of `to`: a slot already there is overwritten, its text's storage kept.
void placeInto(std::vector<GroupPair>& to, std::size_t slot, const GroupPair& pair) {
  // Slots are filled in order, so a slot not yet there is the one just past the end and push_back
  // lands on it.
  if (slot < to.size()) to[slot] = pair;
  else to.push_back(pair);
}

// A pair source over pairs already read.
class HeldPairs {
 public:
  // Holds a reference, so the vector of pairs must outlive this source.
  explicit HeldPairs(const std::vector<GroupPair>& pairs) : pairs_(pairs) {}
  bool done() const { return at_ >= pairs_.size(); }
  const GroupPair& current() const { return pairs_[at_]; }
  void advance() { ++at_; }
  void takeInto(std::vector<GroupPair>& to, std::size_t slot) { placeInto(to, slot, pairs_[at_++]); }
  void keepFirst(std::vector<GroupPair>& pairs, std::size_t count) { pairs.resize(count); }

 private:
  const std::vector<GroupPair>& pairs_;
  std::size_t at_ = 0;
};

}  // namespace

// A pair source over the reader, one pair ahead.
class StreamedPairs {
 public:
  explicit StreamedPairs(std::string_view bytes) : reader_(bytes) {
    // Reads the first pair at once, so that `current` is valid from the start unless `done` holds.
    // `anyPair_` remembers whether there was one, which lets `cutOff` tell data without any group
    // code from a drawing that stops early.
    advance();
    anyPair_ = !done_;
  }
  StreamedPairs(std::string_view bytes, const PairLayout& layout, const PairStretch& stretch)
      : reader_(bytes, layout, stretch) {
    advance();
    anyPair_ = !done_;
  }
  bool done() const { return done_; }
  const GroupPair& current() const { return current_; }
  // Where the current pair begins (the end of the data once done).
  ReadPoint currentAt() const { return currentAt_; }
  void advance() {
    // The point has to be taken before `next` moves the reader on; otherwise it would mark the end
    // of the pair instead of its beginning, and the entity spans would be shifted.
    currentAt_ = reader_.point();
    done_ = !reader_.next(current_);
  }
  // Copied rather than moved, so that the reader writes the next one into the same storage.
  void takeInto(std::vector<GroupPair>& to, std::size_t slot) {
    // A spare pair is appended first purely for its string storage; `placeInto` then finds the
    // slot present and overwrites it.
    if (slot >= to.size() && !spare_.empty()) {
      to.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
    placeInto(to, slot, current_);
    advance();
  }
  // The pairs past `count` kept aside with their texts' storage, for the entities to come.
  void keepFirst(std::vector<GroupPair>& pairs, std::size_t count) {
    for (std::size_t i = count; i < pairs.size(); ++i) spare_.push_back(std::move(pairs[i]));
    pairs.resize(count);
  }
  bool binary() const { return reader_.binary(); }
  PairLayout layout() const { return reader_.layout(); }
  bool endedAtEof() const { return reader_.endedAtEof(); }
  Place reached() const { return reader_.reached(); }
  bool anyPair() const { return anyPair_; }
  std::size_t offset() const { return reader_.offset(); }

 private:
  PairReader reader_;
  GroupPair current_;
  ReadPoint currentAt_;
  std::vector<GroupPair> spare_;
  bool done_ = false;
  bool anyPair_ = false;
};

namespace {

bool isPointCode(int code) { return code == 10 || code == 20; }

// The pairs from the current one up to the next code 0, as one entity.
template <typename Source>
void takeEntity(Source& source, Entity& entity, PairsKept kept = PairsKept::All) {
  // The source must stand on the entity's code 0 pair, whose value is the kind. Kind and place are
  // copied out before `advance` replaces the current pair.
  entity.kind = upperCased(trimmedText(source.current().value));
  entity.place = source.current().place;
  entity.children.clear();
  source.advance();
  // The pairs of the entity this one was before are overwritten, not freed and made anew.
  std::size_t taken = 0;
  while (!source.done() && source.current().code != 0) {
    // With PointCodes the other pairs are dropped here, so such an entity answers `layer` with an
    // empty text and `number(40)` with its fallback.
    if (kept == PairsKept::All || isPointCode(source.current().code)) source.takeInto(entity.pairs, taken++);
    else source.advance();
  }
  // Cuts off what a longer predecessor left: after an entity of 12 pairs, one of 8 overwrites
  // slots 0 to 7 and the last 4 are removed. Without this they would read as its own values.
  source.keepFirst(entity.pairs, taken);
}

bool isChild(const Entity& entity) { return entity.kind == "VERTEX" || entity.kind == "ATTRIB"; }
bool takesChildren(const Entity& entity) {
  return entity.kind == "POLYLINE" || entity.kind == "INSERT";
}

// Entities up to the pair for which `stop` holds (not taken); VERTEX and ATTRIB go to the
// POLYLINE or INSERT before them, SEQEND closes that list.
template <typename Source, typename Stop>
std::vector<Entity> takeEntities(Source& source, Stop stop) {
  std::vector<Entity> entities;
  bool collecting = false;
  while (!source.done() && !stop(source.current())) {
    // `takeEntity` stops at a code 0 or at the end, so other codes can turn up here just ahead of
    // the first entity.
    if (source.current().code != 0) {
      source.advance();
      continue;
    }
    Entity entity;
    takeEntity(source, entity);
    if (entity.kind == "SEQEND") {
      collecting = false;
    } else if (isChild(entity) && collecting) {
      // `collecting` becomes true only together with the push of a POLYLINE or INSERT, so `back`
      // exists here and is the parent. A VERTEX or ATTRIB met while not collecting is kept as an
      // entity of its own.
      entities.back().children.push_back(std::move(entity));
    } else {
      collecting = takesChildren(entity);
      entities.push_back(std::move(entity));
    }
  }
  return entities;
}

bool endsEntities(const GroupPair& pair) {
  return isKindName(pair, "ENDSEC") || isKindName(pair, "EOF");
}

template <typename Source>
void readHeader(Source& source, Drawing& drawing) {
  std::string variable;
  // A code 9 pair names the variable and the pairs after it carry its values, so `variable` stays
  // in force until the next code 9. The first code 0 ends the header.
  while (!source.done() && source.current().code != 0) {
    const GroupPair& pair = source.current();
    if (pair.code == 9) {
      variable = upperCased(trimmedText(pair.value));
    } else if (variable == "$ACADVER" && pair.code == 1) {
      drawing.version = std::string(trimmedText(pair.value));
    } else if (variable == "$DWGCODEPAGE" && pair.code == 3) {
      // Codes 40 to 79 are the numeric ones a $DIM variable uses here; a text value such as a
      // style name under another code is passed over.
      drawing.codePage = std::string(trimmedText(pair.value));
    } else if (variable.starts_with("$DIM") && pair.code >= 40 && pair.code < 80) {
      drawing.dimensionStyles.takeHeaderValue(variable, pair);
    } else if (variable == "$TEXTSIZE" || variable == "$MEASUREMENT") {
      drawing.textHeights.takeHeaderValue(variable, pair);
    } else if (variable == "$LTSCALE") {
      drawing.linetypes.takeHeaderValue(variable, pair);
    }
    source.advance();
  }
}

template <typename Source>
void readTables(Source& source, Drawing& drawing) {
  // One Entity serves all the table entries, so its pairs' storage is used again; each taker has
  // to copy what it wants to keep.
  Entity layer;
  while (!source.done() && !isKindName(source.current(), "ENDSEC")) {
    if (isKindName(source.current(), "DIMSTYLE")) {
      takeEntity(source, layer);
      drawing.dimensionStyles.takeEntry(layer);
      continue;
    }
    if (isKindName(source.current(), "STYLE")) {
      takeEntity(source, layer);
      drawing.textHeights.takeStyle(layer);
      continue;
    }
    if (isKindName(source.current(), "LTYPE")) {
      takeEntity(source, layer);
      drawing.linetypes.takeLinetype(layer);
      continue;
    }
    if (!isKindName(source.current(), "LAYER")) {
      source.advance();
      continue;
    }
    takeEntity(source, layer);
    if (!layer.has(2)) continue;  // the table's own head
    drawing.linetypes.takeLayer(layer);
    // A negative colour marks a layer that is off. A layer without code 62 counts as colour 7 and
    // so as on.
    const bool off = layer.integer(62, 7) < 0;
    const bool frozen = (layer.integer(70) & kLayerFrozen) != 0;
    if (off || frozen) drawing.hiddenLayers.insert(upperCased(trimmedText(layer.text(2))));
  }
}

template <typename Source>
void readBlocks(Source& source, Drawing& drawing) {
  Entity head;
  while (!source.done() && !isKindName(source.current(), "ENDSEC")) {
    if (!isKindName(source.current(), "BLOCK")) {
      source.advance();
      continue;
    }
    takeEntity(source, head);
    Block block;
    block.name = upperCased(trimmedText(head.text(2)));
    block.baseX = head.number(10);
    block.baseY = head.number(20);
    block.external = (head.integer(70) & kBlockExternal) != 0;
    block.recordHandle = upperCased(trimmedText(head.text(330)));
    block.entities = takeEntities(source, [](const GroupPair& pair) {
      // BLOCK and ENDSEC also stop the entities, so a block that lacks its ENDBLK does not swallow
      // the next block or section.
      return isKindName(pair, "ENDBLK") || isKindName(pair, "ENDSEC") || isKindName(pair, "BLOCK");
    });
    // A block without a name cannot be inserted and is dropped; of two blocks with the same name
    // the later one replaces the earlier.
    if (!block.name.empty()) drawing.blocks.insert_or_assign(block.name, std::move(block));
  }
}

// At a SECTION pair: its name, and the reader of the sections that are held. True when it is
// the ENTITIES section, whose pairs come next.
template <typename Source>
bool enterSection(Source& source, Drawing& drawing, bool holdSections, std::string& name) {
  // Steps off the SECTION pair, which is why the callers loop again without advancing. If no code
  // 2 follows, the name stays empty and the pair found there is left for the caller.
  source.advance();
  name.clear();
  if (!source.done() && source.current().code == 2) {
    name = upperCased(trimmedText(source.current().value));
    source.advance();
  }
  if (name == "ENTITIES") return true;
  if (!holdSections) return false;
  if (name == "HEADER") readHeader(source, drawing);
  else if (name == "TABLES") readTables(source, drawing);
  else if (name == "BLOCKS") readBlocks(source, drawing);
  return false;
}

}  // namespace

// The qualification picks the function of the outer namespace; a plain `upperCased` would find
// this one and recurse without end.
std::string upperCased(std::string_view text) { return quilmar::upperCased(text); }

std::string_view trimmedText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

namespace {

std::string_view numberText(const GroupPair& pair) {
  std::string_view text = trimmedText(pair.value);
  // std::from_chars does not accept a leading plus sign, so "+2.5" is read as "2.5".
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

bool readNumber(std::string_view text, double& value) {
  if (readShortDecimal(text, value)) return true;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "1.5x" is refused, and isfinite refuses the "inf" and "nan"
  // that from_chars accepts.
  return ec == std::errc{} && ptr == end && std::isfinite(value) && !text.empty();
}

void keepNumbersOf(const Entity& entity) {
  for (const GroupPair& pair : entity.pairs) {
    double value = 0;
    // A pair that does not read as a number is left as it is, without an error; `numberOf` throws
    // if someone later asks for its value.
    if (pair.numberKnown || !readNumber(numberText(pair), value)) continue;
    pair.number = value;
    pair.numberKnown = true;
  }
  for (const Entity& child : entity.children) keepNumbersOf(child);
}

}  // namespace

// Writes the result into the pair although it is const, so a first read from two threads at once
// would be a race. `keepNumbersOfBlocks` does these writes beforehand for shared blocks. In a text
// file the value stands on the line after its code, hence the place plus 1 in the message.
double numberOf(const GroupPair& pair) {
  if (pair.numberKnown) return pair.number;
  const std::string_view text = numberText(pair);
  double value = 0;
  if (!readNumber(text, value))
    throw ReadFailure(describe({pair.place.binary, pair.place.at + (pair.place.binary ? 0 : 1)}) +
                      ": expected a number for group code " + std::to_string(pair.code) +
                      ", found '" + std::string(text.substr(0, 40)) + "'");
  pair.number = value;
  pair.numberKnown = true;
  return value;
}

void keepNumbersOfBlocks(const Drawing& drawing) {
  for (const auto& [name, block] : drawing.blocks)
    for (const Entity& entity : block.entities) keepNumbersOf(entity);
}

// The first pair with the code wins. Codes that repeat, such as the 10 and 20 of an LWPOLYLINE's
// points, have to be read by walking `pairs`.
const GroupPair* Entity::find(int code) const {
  for (const GroupPair& pair : pairs)
    if (pair.code == code) return &pair;
  return nullptr;
}

double Entity::number(int code, double fallback) const {
  const GroupPair* pair = find(code);
  return pair == nullptr ? fallback : numberOf(*pair);
}

Number Entity::numberWithText(int code, double fallback) const {
  const GroupPair* pair = find(code);
  if (pair == nullptr) return {fallback, {}};
  // The text is a view into the pair, so it is valid only while this entity keeps that pair
  // unchanged.
  return {numberOf(*pair), trimmedText(pair->value)};
}

int Entity::integer(int code, int fallback) const {
  const double value = number(code, fallback);
  // Tested before the cast, since converting a double outside int's range is undefined. Fractions
  // are cut off, not rounded: 2.9 gives 2.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return fallback;
  return static_cast<int>(value);
}

std::string_view Entity::text(int code) const {
  const GroupPair* pair = find(code);
  return pair == nullptr ? std::string_view{} : std::string_view(pair->value);
}

bool Drawing::layerHidden(std::string_view layer) const {
  return !hiddenLayers.empty() && hiddenLayers.contains(upperCased(trimmedText(layer)));
}

const Block* Drawing::block(std::string_view name) const {
  const auto found = blocks.find(upperCased(trimmedText(name)));
  return found == blocks.end() ? nullptr : &found->second;
}

const Block* Drawing::blockOfRecord(std::string_view handle) const {
  const std::string wanted = upperCased(trimmedText(handle));
  // Blocks without a code 330 hold an empty handle, so an empty search would match one of them.
  if (wanted.empty()) return nullptr;
  for (const auto& [name, block] : blocks)
    if (block.recordHandle == wanted) return &block;
  return nullptr;
}

Drawing buildDrawing(const std::vector<GroupPair>& pairs) {
  Drawing drawing;
  HeldPairs source(pairs);
  std::string section;
  while (!source.done()) {
    if (isKindName(source.current(), "SECTION")) {
      if (enterSection(source, drawing, true, section)) {
        // Appended rather than assigned, so a drawing with several ENTITIES sections keeps the
        // entities of all of them.
        std::vector<Entity> entities = takeEntities(source, endsEntities);
        for (Entity& entity : entities) drawing.entities.push_back(std::move(entity));
      }
      continue;
    }
    source.advance();
  }
  drawing.encoding = encodingFor(drawing.version, drawing.codePage);
  return drawing;
}

EntityStream::EntityStream(std::string_view bytes, Drawing* held, PairsKept kept)
    : source_(std::make_unique<StreamedPairs>(bytes)), held_(held), kept_(kept) {}

EntityStream::EntityStream(std::string_view bytes, const PairLayout& layout,
                           const PairStretch& stretch)
    : source_(std::make_unique<StreamedPairs>(bytes, layout, stretch)), held_(nullptr),
      kept_(PairsKept::All), inEntities_(true), onlyStretch_(true), hadEntities_(true) {}

// Defined here because unique_ptr needs the complete StreamedPairs to delete it, and the header
// only declares that class.
EntityStream::~EntityStream() = default;

bool EntityStream::binary() const { return source_->binary(); }

PairLayout EntityStream::layout() const { return source_->layout(); }

std::size_t EntityStream::offset() const { return source_->offset(); }

// Alternates between two states: inside ENTITIES it hands out entities, outside it walks to the
// next SECTION and lets `enterSection` read or skip it. `ignored` merely satisfies the reference
// parameter when nothing is held; it is not written to then.
bool EntityStream::next(Entity& entity) {
  StreamedPairs& source = *source_;
  Drawing ignored;
  for (;;) {
    if (inEntities_) {
      if (nextInSection(entity)) return true;
      inEntities_ = false;
      if (onlyStretch_) return false;
      continue;
    }
    if (source.done()) break;
    if (isKindName(source.current(), "SECTION")) {
      inEntities_ = enterSection(source, held_ != nullptr ? *held_ : ignored, held_ != nullptr,
                                 openSection_);
      // An empty `openSection_` means that no section is open, so a nameless one needs some text
      // for `cutOff` to report it.
      if (openSection_.empty()) openSection_ = "unnamed";
      hadEntities_ = hadEntities_ || inEntities_;
      continue;
    }
    if (isKindName(source.current(), "ENDSEC")) openSection_.clear();
    source.advance();
  }
  // In a drawing cut off within ENTITIES, the last entity begun is still handed out first; the
  // failure comes with the call after it.
  if (!source.endedAtEof()) cutOff();
  // Decided at the end, when the version and code page are known wherever the HEADER stood; until
  // then this function leaves the held encoding untouched.
  if (held_ != nullptr) held_->encoding = encodingFor(held_->version, held_->codePage);
  return false;
}

void EntityStream::cutOff() const {
  Place reached = source_->reached();
  if (!source_->anyPair()) {
    reached.at = std::max<std::size_t>(reached.at, 1);
    throw ReadFailure(describe(reached) +
                      ": the file ends before its first group code: it holds no DXF drawing");
  }
  std::string missing = "EOF is missing";
  if (!openSection_.empty())
    missing = "inside its " + openSection_ + " section: ENDSEC and EOF are missing";
  throw ReadFailure(describe(reached) + ": the drawing ends there, " + missing +
                    " (the file is cut off)");
}

// As takeEntities, an entity at a time: one is complete when the next one that is not its
// child begins, or the section ends.
bool EntityStream::nextInSection(Entity& entity) {
  StreamedPairs& source = *source_;
  while (!source.done() && !endsEntities(source.current())) {
    if (source.current().code != 0) {
      source.advance();
      continue;
    }
    // Noted before `takeEntity` moves on: it is both the start of this entity and the end of the
    // span of the one pending.
    const ReadPoint at = source.currentAt();
    takeEntity(source, incoming_, kept_);
    if (incoming_.kind == "SEQEND") {
      collecting_ = false;
    } else if (isChild(incoming_) && collecting_) {
      pending_.children.push_back(std::move(incoming_));
    } else {
      collecting_ = takesChildren(incoming_);
      // Two swaps pass the storage round. This one makes the new entity pending and puts the
      // finished one in `incoming_`; the next gives that to the caller and takes the caller's old
      // entity for reuse. With LINE, CIRCLE, ENDSEC, the first call reads both and returns LINE,
      // the second returns CIRCLE from below the loop, and the third returns false.
      std::swap(pending_, incoming_);
      const ReadPoint pendingFrom = std::exchange(pendingFrom_, at);
      if (hasPending_) {
        std::swap(entity, incoming_);
        lastSpan_ = {pendingFrom, at.offset};
        return true;
      }
      hasPending_ = true;
    }
  }
  // Cleared so that a stray VERTEX at the start of a later ENTITIES section is not added to a
  // parent already handed out.
  collecting_ = false;
  if (!hasPending_) return false;
  std::swap(entity, pending_);
  lastSpan_ = {pendingFrom_, source.currentAt().offset};
  hasPending_ = false;
  return true;
}

}  // namespace quilmar::prep
