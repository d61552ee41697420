// The stroke layout of texts, measured by the box around the strokes. The fixture is the letter
// H of the font: kAdvance wide with its stems at kLeft and kRight, and exactly a capital high.
// At the height kCap, one text unit is one font unit: its box is x kLeft..kRight, y 0..kCap.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "prep/drawing_text.h"
#include "prep/mtext_format.h"
#include "prep/stroke_font.h"
#include "prep/text_codes.h"
#include "prep/text_runs.h"
#include "prep/text_strokes.h"

namespace quilmar::prep {
namespace {

constexpr double kClose = 1e-9;
// The margins differ, 7 on the left and 38 - 32 = 6 on the right. A letter mirrored within its
// advance covers 6..31 instead of 7..32, so the boxes can tell a mirrored H from a plain one
// although the letter itself is symmetrical.
constexpr double kLeft = 7;
constexpr double kRight = 32;
constexpr double kAdvance = 38;
constexpr double kBlank = 28;  // a space's advance
constexpr double kCap = kFontCapHeight;
// A positive depth below the baseline: the expected boxes add it to lift the text and subtract it
// from the capital height to find the middle.
constexpr double kDescent = kFontDescent;

// The box starts inside out, with infinite minima and negative infinite maxima, so the first point
// sets all four sides. Without points it stays that way, which is why expectBox rejects empty
// strokes before it measures.
struct Box {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
};

// Only the points of the strokes are measured, never the advances: a blank adds nothing to the box
// except by moving the letters after it.
Box boxOf(const Strokes& strokes) {
  Box box;
  for (const auto& stroke : strokes)
    for (Vec2 p : stroke) {
      box.minX = std::min(box.minX, p.x);
      box.minY = std::min(box.minY, p.y);
      box.maxX = std::max(box.maxX, p.x);
      box.maxY = std::max(box.maxY, p.y);
    }
  return box;
}

// The ASSERT ends only this helper, so a loop over cases goes on to its next row. The label then
// is the one thing that tells which row failed.
void expectBox(const Strokes& strokes, Box expected, const std::string& label) {
  ASSERT_FALSE(strokes.empty()) << label;
  const Box box = boxOf(strokes);
  EXPECT_NEAR(box.minX, expected.minX, kClose) << label << " min x";
  EXPECT_NEAR(box.maxX, expected.maxX, kClose) << label << " max x";
  EXPECT_NEAR(box.minY, expected.minY, kClose) << label << " min y";
  EXPECT_NEAR(box.maxY, expected.maxY, kClose) << label << " max y";
}

// The measures behind the other expected boxes are pinned here. If the font's H or its blank
// changes, this test fails along with the layout tests and shows that the fixture moved, not the
// layout.
TEST(TextStrokes, TheFixtureLetter) {
  TextRun run;
  run.text = U"H";
  run.height = kCap;
  expectBox(textStrokes(run), {kLeft, 0, kRight, kCap}, "H");
  EXPECT_EQ(glyphFor(static_cast<unsigned char>('H')).advance, kAdvance);
  EXPECT_EQ(glyphFor(static_cast<unsigned char>(' ')).advance, kBlank);
}

// Alignment, rotation, width factor and mirroring keep their defaults, which put the insertion
// point at the origin and the text to its right on the baseline.
TextRun letterH() {
  TextRun run;
  run.text = U"H";
  run.height = kCap;
  return run;
}

// The alignment point, where a case sets one, is (A, B).
constexpr double A = 100;
constexpr double B = 50;
// This sets only the point and the flag that it exists; which part of the text goes there is set
// apart, in `horizontal` and `vertical`. For the aligned and fit cases the point is the far end of
// the span.
void alignAt(TextRun& r, Vec2 point = {A, B}) {
  r.hasAlignment = true;
  r.alignment = point;
}

TEST(TextStrokes, AlignmentRotationWidthSlantAndMirroring) {
  // `change` is a plain function pointer, so its lambdas may capture nothing. They can still use
  // A, B and kAdvance because those are constants at namespace scope.
  struct Case {
    const char* label;
    void (*change)(TextRun&);
    Box box;
  };
  constexpr double kHalf = kAdvance / 2;
  // Worked boxes: centred on x 100, the H starts at 100 - 19 and covers 88..113; right-aligned it
  // starts at 100 - 38 and covers 69..94. Advances are aligned, not strokes, so the right stem
  // stops 6 short of the point. For aligned and fit, a span of 76 over an advance of 38 gives a
  // factor of 2, applied to both directions or to the width alone. At 45 degrees the slant moves
  // the top right by one capital height, as the tangent is 1.
  static const Case kCases[] = {
      {"left on the baseline", [](TextRun&) {}, {kLeft, 0, kRight, kCap}},
      {"centre", [](TextRun& r) { r.horizontal = 1, alignAt(r); },
       {A - kHalf + kLeft, B, A - kHalf + kRight, B + kCap}},
      {"right", [](TextRun& r) { r.horizontal = 2, alignAt(r); },
       {A - kAdvance + kLeft, B, A - kAdvance + kRight, B + kCap}},
      {"middle: the box with descenders centred", [](TextRun& r) { r.horizontal = 4, alignAt(r); },
       {A - kHalf + kLeft, B - (kCap - kDescent) / 2, A - kHalf + kRight, B + kCap - (kCap - kDescent) / 2}},
      {"bottom: the descenders on the point", [](TextRun& r) { r.vertical = 1, alignAt(r); },
       {A + kLeft, B + kDescent, A + kRight, B + kDescent + kCap}},
      {"vertical middle of the capitals", [](TextRun& r) { r.vertical = 2, alignAt(r); },
       {A + kLeft, B - kCap / 2, A + kRight, B + kCap / 2}},
      {"top", [](TextRun& r) { r.vertical = 3, alignAt(r); }, {A + kLeft, B - kCap, A + kRight, B}},
      {"centre without an alignment point: the insertion point", [](TextRun& r) { r.horizontal = 1; },
       {kLeft - kHalf, 0, kRight - kHalf, kCap}},
      {"aligned: stretched between the points, proportions kept",
       [](TextRun& r) { r.horizontal = 3, alignAt(r, {2 * kAdvance, 0}); },
       {2 * kLeft, 0, 2 * kRight, 2 * kCap}},
      {"fit: stretched between the points at its height",
       [](TextRun& r) { r.horizontal = 5, alignAt(r, {2 * kAdvance, 0}); },
       {2 * kLeft, 0, 2 * kRight, kCap}},
      {"aligned upwards: turned along the points",
       [](TextRun& r) { r.horizontal = 3, alignAt(r, {0, 2 * kAdvance}); },
       {-2 * kCap, 2 * kLeft, 0, 2 * kRight}},
      {"aligned with both points the same: left",
       [](TextRun& r) { r.horizontal = 3, alignAt(r, {0, 0}); }, {kLeft, 0, kRight, kCap}},
      {"rotated a quarter turn", [](TextRun& r) { r.rotationDegrees = 90; }, {-kCap, kLeft, 0, kRight}},
      {"width factor 2", [](TextRun& r) { r.widthFactor = 2; }, {2 * kLeft, 0, 2 * kRight, kCap}},
      {"slanted 45 degrees", [](TextRun& r) { r.obliqueDegrees = 45; }, {kLeft, 0, kRight + kCap, kCap}},
      {"backwards", [](TextRun& r) { r.backwards = true; }, {-kRight, 0, -kLeft, kCap}},
      {"upside down", [](TextRun& r) { r.upsideDown = true; }, {kLeft, -kCap, kRight, 0}},
      {"backwards and right-aligned: mirrored about the point",
       [](TextRun& r) { r.horizontal = 2, r.backwards = true, alignAt(r); },
       {A + kAdvance - kRight, B, A + kAdvance - kLeft, B + kCap}},
      {"aligned backwards: mirrored within the span",
       [](TextRun& r) { r.horizontal = 3, r.backwards = true, alignAt(r, {2 * kAdvance, 0}); },
       {2 * (kAdvance - kRight), 0, 2 * (kAdvance - kLeft), 2 * kCap}},
      {"fit backwards and upside down: mirrored within the span, below it",
       [](TextRun& r) {
         // Both mirrorings act at once: across the span, 14..64 becomes 76 - 64 = 12 to 76 - 14 =
         // 62, and about the baseline, 0..kCap becomes -kCap..0. The height stays kCap since fit
         // stretches only the width.
         r.horizontal = 5, r.backwards = r.upsideDown = true, alignAt(r, {2 * kAdvance, 0});
       },
       {2 * (kAdvance - kRight), -kCap, 2 * (kAdvance - kLeft), 0}},
  };
  // Each case starts from a new letter, so no change carries over into the next row.
  for (const Case& c : kCases) {
    TextRun run = letterH();
    c.change(run);
    expectBox(textStrokes(run), c.box, c.label);
  }
}

TEST(TextStrokes, WidthFollowsHeightAndWidthFactor) {
  // Two letters of 38 make 76; twice the height doubles that and the width factor of 0.5 halves it
  // again, leaving 76. A factor that was ignored or applied twice would miss this value.
  TextRun run = letterH();
  run.text = U"HH";
  run.height = 2 * kCap;
  run.widthFactor = 0.5;
  EXPECT_NEAR(textWidth(run), 2 * kAdvance, kClose);
  EXPECT_TRUE(textStrokes(TextRun{}).empty());
}

// The default attachment 1 is the top left corner, so unless a case says otherwise the text runs
// right and down from the origin and the box's top is at y 0.
MTextRun mtextH(std::u32string contents, int attachment = 1) {
  MTextRun run;
  run.contents = std::move(contents);
  run.height = kCap;
  run.attachment = attachment;
  return run;
}

TEST(MTextStrokes, AttachmentPoints) {
  // One line: its box is a capital high, its top on the point for the top row.
  constexpr double kHalf = kAdvance / 2;
  // The middle row centres on the capitals alone and leaves the descenders out, unlike the
  // horizontal "middle" of a TEXT above.
  constexpr double kMid = kCap / 2;
  // Attachment points count along the rows, left, centre, right, from the top row down, and the
  // box for number n is at index n - 1. Number 5, for example, gives x 7 - 19 = -12 to 32 - 19 =
  // 13 and y -21 to 21 for capitals 42 high.
  static const Box kBoxes[9] = {
      {kLeft, -kCap, kRight, 0},
      {kLeft - kHalf, -kCap, kRight - kHalf, 0},
      {kLeft - kAdvance, -kCap, kRight - kAdvance, 0},
      {kLeft, -kMid, kRight, kMid},
      {kLeft - kHalf, -kMid, kRight - kHalf, kMid},
      {kLeft - kAdvance, -kMid, kRight - kAdvance, kMid},
      {kLeft, 0, kRight, kCap},
      {kLeft - kHalf, 0, kRight - kHalf, kCap},
      {kLeft - kAdvance, 0, kRight - kAdvance, kCap}};
  for (int attachment = 1; attachment <= 9; ++attachment)
    expectBox(mtextStrokes(mtextH(U"H", attachment)), kBoxes[attachment - 1],
              "attachment " + std::to_string(attachment));
}

TEST(MTextStrokes, LinesWrapSpacingAndInlineSizes) {
  struct Case {
    const char* label;
    MTextRun run;
    Box box;
  };
  // For capitals 42 high this is 70. The first baseline lies at -42 and the second at -112, which
  // is the lower edge -kCap - kPitch in the cases below.
  constexpr double kPitch = kCap * 5 / 3;  // baseline to baseline
  // The run is taken by value, changed and returned, so a case can alter one field in the middle
  // of an initializer list.
  auto with = [](MTextRun run, auto change) { change(run); return run; };
  // Wrapping: a second word would need 38 + 28 + 38 = 104 units where 76 are allowed, so "H H H"
  // takes three lines. HHH has no blank to break at and runs past its width. With a piece of
  // height 84 the whole line hangs from its tallest capitals, so the box is 84 deep, and the small
  // H shares that baseline. The x axis {0, 3} is not of unit length: only its direction counts. In
  // the last row the box reaches from -100 to 0, so a centred paragraph is centred on -50.
  const Case cases[] = {
      {"a paragraph break", mtextH(U"H\\PH"), {kLeft, -kCap - kPitch, kRight, 0}},
      {"double line spacing", with(mtextH(U"H\\PH"), [](MTextRun& r) { r.lineSpacing = 2; }),
       {kLeft, -kCap - 2 * kPitch, kRight, 0}},
      {"no reference width: one line", mtextH(U"H H H"),
       {kLeft, -kCap, 2 * (kAdvance + kBlank) + kRight, 0}},
      {"wrapped at the reference width, a word a line",
       with(mtextH(U"H H H"), [](MTextRun& r) { r.referenceWidth = 2 * kAdvance; }),
       {kLeft, -kCap - 2 * kPitch, kRight, 0}},
      {"a word wider than the width keeps its line",
       with(mtextH(U"HHH"), [](MTextRun& r) { r.referenceWidth = kAdvance; }),
       {kLeft, -kCap, 2 * kAdvance + kRight, 0}},
      {"an absolute height", mtextH(U"H\\H84;H"), {kLeft, -2 * kCap, kAdvance + 2 * kRight, 0}},
      {"a relative height", mtextH(U"H\\H2x;H"), {kLeft, -2 * kCap, kAdvance + 2 * kRight, 0}},
      {"a width factor", mtextH(U"H\\W2;H"), {kLeft, -kCap, kAdvance + 2 * kRight, 0}},
      {"a group's height ends with it", mtextH(U"{\\H84;H}H"),
       {2 * kLeft, -2 * kCap, 2 * kAdvance + kRight, 0}},
      {"turned by its x axis", with(mtextH(U"H"), [](MTextRun& r) { r.xAxis = {0, 3}; }),
       {0, kLeft, kCap, kRight}},
      {"centred lines each centred", mtextH(U"HHH\\PH", 2),
       {kLeft - 1.5 * kAdvance, -kCap - kPitch, kRight + 0.5 * kAdvance, 0}},
      {"a right-set paragraph in a top-left box",
       with(mtextH(U"\\pxqr;H"), [](MTextRun& r) { r.referenceWidth = 100; }),
       {100 - kAdvance + kLeft, -kCap, 100 - kAdvance + kRight, 0}},
      {"a centred paragraph in a top-right box",
       with(mtextH(U"{\\pxqc;H}", 3), [](MTextRun& r) { r.referenceWidth = 100; }),
       {-50 - kAdvance / 2 + kLeft, -kCap, -50 - kAdvance / 2 + kRight, 0}},
  };
  for (const Case& c : cases) expectBox(mtextStrokes(c.run), c.box, c.label);
}

// The strokes of `decorated` that the same text without its decorations does not have.
Strokes addedStrokes(const Strokes& decorated, const Strokes& plain) {
  // Coordinates are compared exactly, without a tolerance. Both texts go through the same layout
  // with the same numbers, so the letters' strokes agree to the last bit.
  auto same = [](const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](Vec2 p, Vec2 q) { return p.x == q.x && p.y == q.y; });
  };
  Strokes added;
  // Each plain stroke can be matched only once. If the decorated text held a stroke twice and the
  // plain text once, the second would count as added.
  std::vector<bool> matched(plain.size(), false);
  for (const auto& stroke : decorated) {
    bool found = false;
    for (std::size_t i = 0; i < plain.size() && !found; ++i)
      if (!matched[i] && same(plain[i], stroke)) matched[i] = found = true;
    // Added strokes keep the order in which the layout produced them, and expectSegments relies on
    // that order.
    if (!found) added.push_back(stroke);
  }
  return added;
}

// Direction matters: a line drawn from its end to its start would not match, even though it looks
// the same.
struct Segment {
  Vec2 from, to;
};

void expectSegments(const Strokes& strokes, const std::vector<Segment>& expected,
                    const std::string& label) {
  // The counts are asserted first because the loop indexes `strokes` by the expected lines. In the
  // same way each stroke must have two points before its ends are read.
  ASSERT_EQ(strokes.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(strokes[i].size(), 2u) << label << " line " << i;
    EXPECT_NEAR(strokes[i][0].x, expected[i].from.x, kClose) << label << " line " << i;
    EXPECT_NEAR(strokes[i][0].y, expected[i].from.y, kClose) << label << " line " << i;
    EXPECT_NEAR(strokes[i][1].x, expected[i].to.x, kClose) << label << " line " << i;
    EXPECT_NEAR(strokes[i][1].y, expected[i].to.y, kClose) << label << " line " << i;
  }
}

// Underline a fifth of a capital below the baseline, overline as far above the capitals,
// strike-through at half their height; each along the advances of the characters it covers.
constexpr double kUnder = -kCap / 5;
// For capitals 42 high the underline lies at -8.4, the overline at 50.4 and the strike-through at
// 21.
constexpr double kOver = kCap * 6 / 5;
constexpr double kStrike = kCap / 2;

TEST(TextStrokes, UnderlineOverlineAndStrikeThroughSwitches) {
  // Only one case sets the rotation; in the others the default member value fills it in.
  struct Case {
    const char* label;
    const char32_t* text;
    std::vector<Segment> lines;
    double rotationDegrees = 0;
  };
  // A line runs over whole advances, including the margins beside the stems and any blank between
  // the letters: "H H" is struck through from 0 to 38 + 28 + 38 = 104. A second %%u switches the
  // underline off, so the next letter gets none. Turned by 90 degrees, a point (x, y) goes to (-y,
  // x), so the underline at y = -8.4 becomes a vertical line at x = 8.4.
  const Case cases[] = {
      {"underline to the end", U"%%uHH", {{{0, kUnder}, {2 * kAdvance, kUnder}}}},
      {"switched off again", U"%%uH%%uH", {{{0, kUnder}, {kAdvance, kUnder}}}},
      {"overline from the second letter", U"H%%OH", {{{kAdvance, kOver}, {2 * kAdvance, kOver}}}},
      {"strike-through over a blank", U"%%kH H",
       {{{0, kStrike}, {2 * kAdvance + kBlank, kStrike}}}},
      {"under and over together", U"%%u%%oH",
       {{{0, kUnder}, {kAdvance, kUnder}}, {{0, kOver}, {kAdvance, kOver}}}},
      {"turned with the text", U"%%uH", {{{-kUnder, 0}, {-kUnder, kAdvance}}}, 90},
      {"a switch with nothing after it draws nothing", U"HH%%u", {}},
  };
  for (const Case& c : cases) {
    TextRun run = letterH();
    run.rotationDegrees = c.rotationDegrees;
    // The codes are taken out of the text and returned beside it as decorations. Both parts must
    // go into the run together, as the decorations refer to the text without its codes.
    const DecoratedText decorated = decoratedPercentCodes(c.text);
    run.text = decorated.text;
    run.decorations = decorated.decorations;
    // The copy differs from the run only in its decorations, so what is left after the comparison
    // is the lines alone.
    TextRun plain = run;
    plain.decorations.clear();
    expectSegments(addedStrokes(textStrokes(run), textStrokes(plain)), c.lines, c.label);
  }
}

TEST(MTextStrokes, UnderlineOverlineAndStrikeThroughCodes) {
  // Attached at the top left, the first baseline is a capital below the insertion point.
  constexpr double kBase = -kCap;
  // An MTEXT carries its decorations as codes inside the contents, so they cannot be cleared as
  // for a TEXT. Each case spells out the undecorated contents instead, and these must lay out the
  // same letters, which is why the last one keeps its height code.
  struct Case {
    const char* label;
    const char32_t* contents;
    const char32_t* plain;
    std::vector<Segment> lines;
  };
  // In the last case the piece is 84 high, so its baseline is at -84, and the underline lies a
  // fifth of 84 below it, at -100.8, not a fifth of the run's 42. It is also 76 long, as the
  // advance doubles with the height.
  const Case cases[] = {
      {"underline on and off", U"\\LH\\lH", U"HH", {{{0, kBase + kUnder}, {kAdvance, kBase + kUnder}}}},
      {"overline to the group's end", U"H{\\OH}H", U"HHH",
       {{{kAdvance, kBase + kOver}, {2 * kAdvance, kBase + kOver}}}},
      {"strike-through across a blank", U"\\KH H", U"H H",
       {{{0, kBase + kStrike}, {2 * kAdvance + kBlank, kBase + kStrike}}}},
      {"at a piece's own height", U"\\H84;\\LH", U"\\H84;H",
       {{{0, -2 * kCap + 2 * kUnder}, {2 * kAdvance, -2 * kCap + 2 * kUnder}}}},
  };
  for (const Case& c : cases)
    expectSegments(addedStrokes(mtextStrokes(mtextH(c.contents)), mtextStrokes(mtextH(c.plain))),
                   c.lines, c.label);
}

TEST(MTextFormat, ParagraphsPiecesAndStacks) {
  // The 5 is the height in force until a code changes it, so A has 5. \H2; begins a new piece and
  // holds for B. The braces limit \W3; to C, and D after them is back at width factor 1.
  const auto paragraphs = mtextParagraphs(U"A\\H2;B{\\W3;C}D\\PE\\S1^2;", 5);
  ASSERT_EQ(paragraphs.size(), 2u);
  ASSERT_EQ(paragraphs[0].pieces.size(), 4u);
  EXPECT_EQ(paragraphs[0].pieces[0].text, U"A");
  EXPECT_EQ(paragraphs[0].pieces[0].height, 5);
  EXPECT_EQ(paragraphs[0].pieces[1].text, U"B");
  EXPECT_EQ(paragraphs[0].pieces[1].height, 2);
  EXPECT_EQ(paragraphs[0].pieces[2].text, U"C");
  EXPECT_EQ(paragraphs[0].pieces[2].widthFactor, 3);
  EXPECT_EQ(paragraphs[0].pieces[3].text, U"D");
  EXPECT_EQ(paragraphs[0].pieces[3].widthFactor, 1);
  ASSERT_EQ(paragraphs[1].pieces.size(), 1u);
  // The stack \S1^2; is written out on the line as 1/2 and joins the E before it, so the paragraph
  // has a single piece.
  EXPECT_EQ(paragraphs[1].pieces[0].text, U"E1/2");
  // A paragraph's alignment from its start; one begun inside a group keeps the group's.
  const auto aligned = mtextParagraphs(U"\\pxqr;A\\PB{\\pxqc;C\\PD}\\PE", 1);
  ASSERT_EQ(aligned.size(), 4u);
  EXPECT_EQ(aligned[0].alignment, LineAlignment::Right);
  // The second paragraph is "B{C": it began right-set, and the centre code further on in its group
  // does not change it. D begins while the group is open and is centred; E begins after the brace
  // closes and is right-set again.
  EXPECT_EQ(aligned[1].alignment, LineAlignment::Right);
  EXPECT_EQ(aligned[2].alignment, LineAlignment::Centre);
  EXPECT_EQ(aligned[3].alignment, LineAlignment::Right);
}

TEST(StrokeFont, CoversPrintableAsciiAndTheUpperHalfOfCodePage437) {
  // The question mark stands in for characters the font lacks. Glyphs are told apart by the
  // address of their points, so a character has its own drawing when its points are not those of
  // the question mark.
  const Glyph question = glyphFor(static_cast<unsigned char>('?'));
  auto own = [&question](unsigned char byte) {
    return glyphFor(byte).points.data() != question.points.data();
  };
  // The question mark is skipped because it would always compare equal to itself. The blank, 32,
  // is left out as well and is checked by its advance at the end.
  for (int byte = 33; byte < 127; ++byte)
    if (byte != '?') {
      EXPECT_TRUE(own(static_cast<unsigned char>(byte))) << byte;
    }
  for (int byte = 0x80; byte <= 0xFE; ++byte) EXPECT_TRUE(own(static_cast<unsigned char>(byte))) << byte;
  // An accented letter is its base letter and more.
  EXPECT_GT(glyphFor(static_cast<unsigned char>(0x82)).points.size(),
            glyphFor(static_cast<unsigned char>('e')).points.size());
  // A Unicode character is looked up through code page 437, where U+00E9 is byte 0x82, and must
  // give the very same points. U+4E2D is not in that code page and falls back to the question
  // mark.
  EXPECT_EQ(glyphFor(U'\u00e9').points.data(), glyphFor(static_cast<unsigned char>(0x82)).points.data());
  EXPECT_EQ(glyphFor(U'\u4e2d').points.data(), question.points.data());
  EXPECT_GT(glyphFor(static_cast<unsigned char>(' ')).advance, 0);
}

TEST(StrokeSimplification, KeepsCornersAndDropsPointsOnTheChord) {
  // The second point lies 0.01 off the chord from (0, 0) to (2, 0), so a tolerance of 0.1 drops it
  // and one of 0.001 keeps it. The corner (2, 0) lies about 1.41 off the line between the ends and
  // stays in both.
  const Strokes strokes{{{0, 0}, {1, 0.01}, {2, 0}, {2, 2}}};
  const Strokes kept = simplifiedStrokes(strokes, 0.1);
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(kept[0].size(), 3u);
  EXPECT_EQ(kept[0][1].x, 2);
  EXPECT_EQ(simplifiedStrokes(strokes, 0.001)[0].size(), 4u);
}

// The exploder: strokes, the converter's TEXT, none, and the texts too small for the screen.
TEST(TextModes, StrokesConverterNoneAndTooSmall) {
  using testing::drawingWith;
  using testing::shapesOf;
  const std::string drawing = drawingWith(
      {{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "42"}, {1, "H"},
       {0, "MTEXT"}, {10, "0"}, {20, "100"}, {40, "42"}, {1, "H"}});
  // Each name is followed by a blank, so the result shows number and order of the shapes at once,
  // and no shapes give an empty string.
  auto kinds = [](const std::vector<Shape>& shapes) {
    std::string names;
    for (const Shape& s : shapes) names += std::string(kindName(s)) + " ";
    return names;
  };
  ExplodeOptions options;
  // Nothing was set in the options before this, so it also pins the default mode: the converter's
  // own TEXT.
  EXPECT_EQ(kinds(shapesOf(drawing, options)), "TEXT TEXT ");
  options.text = TextMode::Strokes;
  options.screen.scale = 1;
  // An H is three strokes of one line each, so the two letters make six lines.
  EXPECT_EQ(kinds(shapesOf(drawing, options)), "LINE LINE LINE LINE LINE LINE ");
  options.screen.scale = 0.025;  // 42 units are less than a row
  EXPECT_EQ(kinds(shapesOf(drawing, options)), "");
  options.text = TextMode::None;
  // The scale goes back to 1, at which the strokes were drawn, so the empty result comes from the
  // mode and not from the size.
  options.screen.scale = 1;
  EXPECT_EQ(kinds(shapesOf(drawing, options)), "");
}

}  // namespace
}  // namespace quilmar::prep

namespace quilmar::prep {
namespace {

// The entity comes through the same reading steps as a real drawing. `at` throws if the pairs give
// no entity, so a mistake in a fixture ends the test there.
Entity onlyEntity(const testing::Pairs& pairs) {
  return buildDrawing(readGroupPairs(testing::drawingWith(pairs))).entities.at(0);
}

TEST(TextRuns, CodesOfTextAttributeAndMText) {
  const TextRun text = textRunOf(onlyEntity({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "3"},
                                             {1, "%%c5"}, {71, "6"}, {72, "2"}, {73, "3"},
                                             {11, "7"}, {21, "8"}}),
                                 TextEncoding{}, TextHeights{});
  // %%c stands for the diameter sign, U+2300, and is replaced while the run is built.
  EXPECT_EQ(text.text, U"\u2300" "5");
  // Code 71 is a set of bits, 2 for backwards and 4 for upside down, so the value 6 sets both.
  EXPECT_TRUE(text.backwards && text.upsideDown);
  EXPECT_EQ(text.horizontal, 2);
  EXPECT_EQ(text.vertical, 3);
  EXPECT_TRUE(text.hasAlignment);
  EXPECT_EQ(text.alignment.x, 7);
  // An attribute's vertical alignment is code 74; its 73 is the field length.
  const TextRun attribute = textRunOf(
      onlyEntity({{0, "ATTRIB"}, {10, "0"}, {20, "0"}, {1, "A"}, {73, "9"}, {74, "1"}}), TextEncoding{},
      TextHeights{});
  EXPECT_EQ(attribute.vertical, 1);
  // The codes of an MTEXT's embedded object (R2018) are not its own.
  const MTextRun mtext = mtextRunOf(
      onlyEntity({{0, "MTEXT"}, {10, "1"}, {20, "2"}, {40, "0.8"}, {41, "1.5"}, {71, "5"},
                  {3, "AB"}, {1, "C"}, {101, "Embedded Object"}, {70, "1"}, {10, "0"},
                  {11, "0"}, {21, "1"}, {40, "9"}}),
      TextEncoding{}, TextHeights{});
  // Long contents come in chunks of code 3 with the rest in code 1, joined in file order: "AB" and
  // "C".
  EXPECT_EQ(mtext.contents, U"ABC");
  // The entity has no code 11 of its own, so the x axis keeps its default along x. Reading on past
  // code 101 would give 0 here, and a height of 9 instead of 0.8.
  EXPECT_EQ(mtext.xAxis.x, 1);
  EXPECT_EQ(mtext.height, 0.8);
  EXPECT_EQ(mtext.referenceWidth, 1.5);
  EXPECT_EQ(mtext.attachment, 5);
}

}  // namespace
}  // namespace quilmar::prep

namespace quilmar::prep {
namespace {

// Outside a block an attribute definition shows its tag (code 2) where it stands, aligned by
// code 74 as an attribute is; inside a block it is the template of the INSERT's attributes.
TEST(TextRuns, AnAttributeDefinitionStandingAloneShowsItsTag) {
  const TextRun run = textRunOf(onlyEntity({{0, "ATTDEF"}, {10, "0"}, {20, "0"}, {40, "1"},
                                            {1, "default"}, {2, "TAG"}, {3, "prompt"},
                                            {73, "9"}, {74, "3"}}),
                                TextEncoding{}, TextHeights{});
  // The default value (code 1) and the prompt (code 3) must both stay out, even though code 3 is a
  // piece of the contents in an MTEXT.
  EXPECT_EQ(run.text, U"TAG");
  EXPECT_EQ(run.vertical, 3);

  // This part goes through the whole exploder, not textRunOf alone, because whether the definition
  // shows at all depends on its flags and on where it stands. Without a code 70 it counts as
  // visible.
  const testing::Pairs definition{{0, "ATTDEF"}, {10, "5"}, {20, "6"}, {40, "1"},
                                  {1, "default"}, {2, "TAG"}};
  const auto alone = testing::only<TextShape>(testing::shapesOf(testing::drawingWith(definition)));
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].bytes, "TAG");
  testing::Pairs invisible = definition;
  invisible.push_back({70, "1"});
  EXPECT_TRUE(testing::only<TextShape>(testing::shapesOf(testing::drawingWith(invisible))).empty());
  // The same definition goes between BLOCK and ENDBLK. The INSERT brings no attributes of its own,
  // so nothing may show.
  testing::Pairs block{{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}};
  block.insert(block.end(), definition.begin(), definition.end());
  block.push_back({0, "ENDBLK"});
  const std::string inserted =
      testing::drawingWith({{0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}}, block);
  EXPECT_TRUE(testing::only<TextShape>(testing::shapesOf(inserted)).empty());
}

}  // namespace
}  // namespace quilmar::prep
