/*
 * Reads the arguments once from left to right into a CommandLine, setting option fields as they
 * are met and putting names aside. The first bad option ends the reading at once with its message
 * in `error`, so later arguments are never looked at. Names are counted only after the loop, which
 * lets options stand before, between or after them. Nothing is printed or opened here: the caller
 * has to look at `error`, `help` and `version` before using the names.
 */
#include "prep/command_line.h"

#include <charconv>
#include <cmath>

namespace quilmar::prep {

// The defaults quoted here are not set by parseCommandLine, which leaves an option that was not
// given at PrepOptions' own value; a change of a default or an option has to be made here too.
const char* const kUsageText =
    "Usage: quilmar-prep [OPTION]... INPUT [OUTPUT]\n"
    "Make any DXF drawing (ASCII or binary, R2.6 to 2018) ready for quilmar: a drawing of\n"
    "LINE, CIRCLE, ARC, TEXT, SOLID and POINT in world coordinates, with CR LF lines and\n"
    "right-justified group codes. OUTPUT defaults to the input's name as a short upper-case\n"
    "name with .DXF, in the current folder (plan.dxf gives PLAN.DXF).\n"
    "\n"
    "  -f, --force          replace an existing OUTPUT (never the input)\n"
    "  -q, --quiet          no report on standard error\n"
    "      --fit            scale and move the drawing onto the converter's screen\n"
    "                       (x 0 to 639, y 0 to 236)\n"
    "      --tolerance=T    chord tolerance for curves, in drawing units\n"
    "                       (default: 1/10000 of the drawing's size)\n"
    "      --statements=N   with --fit, at most N line statements' worth (default 16000,\n"
    "                       about what Free Pascal compiles); the shortest are left out\n"
    "      --no-simplify    with --fit, keep the LINEs that the screen would show the same\n"
    "                       without (joined ones, ones under others)\n"
    "      --no-explode     only the six kinds as they are; no blocks, curves or text codes\n"
    "      --text=MODE      texts as 'strokes' of a stroke font at their size (the\n"
    "                       default with --fit), as 'converter' TEXT statements at their\n"
    "                       insertion point (the default without --fit), or 'none'\n"
    "      --no-fills       no polyline widths, hatch fills or patterns: centre lines and\n"
    "                       boundaries only\n"
    "      --no-linetypes   with --fit, draw dashed linetypes as solid lines\n"
    "  -j, --jobs=N         explode the drawing on N threads (default: the CPUs it may\n"
    "                       run on, at most 8; 1: on one; --fit chooses on one)\n"
    "      --most-entities=N\n"
    "                       stop, writing nothing, when more than N entities would be\n"
    "                       written (default: 1000000)\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when the drawing was written, 1 when the input cannot be read or the\n"
    "output cannot be written, 2 for a usage error (an existing output without --force).\n";

namespace {

// The highest count --jobs takes: 64 passes, 65 is a usage error. The message is built from this
// constant, so the two cannot drift apart.
constexpr std::size_t kMostJobs = 64;

// The whole text must be the number: "0.5mm" stops at the m and "0,5" at the comma, so both are
// refused, as is an empty text. from_chars also reads "inf" and "nan", hence the isfinite test.
// `value` may have been changed even when the result is false.
bool parseTolerance(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end && std::isfinite(value) && value > 0;
}

// As the type is unsigned, from_chars takes no minus sign, so "-1" is refused rather than wrapped
// to a huge count. "1.5" stops at the point, and a number too large for size_t comes back as an
// error code.
bool parseCount(const std::string& text, std::size_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end && value > 0;
}

}  // namespace

// When an option is repeated the last one wins: "--text=none --text=strokes" gives strokes. `help`
// and `error` can both be set, as "--help --bogus" does.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // An empty argument and a lone "-" count as names, and so does everything after "--": "--
    // -plan.dxf" names a drawing whose name begins with a dash.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      names.push_back(a);
      continue;
    }
    if (a == "--") optionsEnded = true;
    else if (a == "-h" || a == "--help") line.help = true;
    else if (a == "-V" || a == "--version") line.version = true;
    else if (a == "-f" || a == "--force") line.force = true;
    else if (a == "-q" || a == "--quiet") line.quiet = true;
    else if (a == "--fit") line.prep.fit = true;
    else if (a == "--no-explode") line.prep.explode = false;
    else if (a.starts_with("--text=")) {
      const std::string mode = a.substr(7);
      if (mode == "strokes") line.prep.text = TextMode::Strokes;
      else if (mode == "converter") line.prep.text = TextMode::Converter;
      else if (mode == "none") line.prep.text = TextMode::None;
      else {
        line.error = "the text mode must be strokes, converter or none: '" + mode + "'";
        return line;
      }
    }
    else if (a == "--no-simplify") line.prep.simplify = false;
    else if (a == "--no-fills") line.prep.fills = false;
    else if (a == "--no-linetypes") line.prep.linetypes = false;
    else if (a == "--tolerance" || a.starts_with("--tolerance=")) {
      std::string value;
      if (a == "--tolerance") {
        if (i + 1 >= arguments.size()) {
          line.error = "option '--tolerance' needs a value";
          return line;
        }
        // Moves the loop on past the value, so it is not read again as a name. It is taken
        // whatever it looks like: in "--tolerance --fit" the value is "--fit", which then fails as
        // a number.
        value = arguments[++i];
      } else {
        value = a.substr(12);
      }
      if (!parseTolerance(value, line.prep.tolerance)) {
        line.error = "the tolerance must be a positive number: '" + value + "'";
        return line;
      }
    } else if (a == "-j" || a == "--jobs" || a.starts_with("--jobs=")) {
      // The value is either the next argument or the part after "=". A joined "-j4" matches
      // neither form and ends as an unknown option.
      std::string value;
      if (!a.starts_with("--jobs=")) {
        if (i + 1 >= arguments.size()) {
          line.error = "option '" + a + "' needs a value";
          return line;
        }
        value = arguments[++i];
      } else {
        value = a.substr(7);
      }
      if (!parseCount(value, line.prep.jobs) || line.prep.jobs > kMostJobs) {
        line.error = "the jobs must be a whole number from 1 to " + std::to_string(kMostJobs) +
                     ": '" + value + "'";
        return line;
      }
    } else if (a.starts_with("--most-entities=")) {
      // This option and --statements take their value only after "="; without it they fall through
      // to the unknown option below.
      const std::string value = a.substr(16);
      if (!parseCount(value, line.prep.mostShapes)) {
        line.error = "the most entities must be a whole number above 0: '" + value + "'";
        return line;
      }
    } else if (a.starts_with("--statements=")) {
      const std::string value = a.substr(13);
      if (!parseCount(value, line.prep.statementBudget)) {
        line.error = "the statements must be a positive whole number: '" + value + "'";
        return line;
      }
    } else {
      // Short options are compared whole, so "-fq" lands here too.
      line.error = "unknown option '" + a + "'";
      return line;
    }
  }
  // Must come before the names are counted, or "--help" alone would fail for want of an INPUT.
  if (line.help || line.version) return line;
  if (names.empty()) line.error = "no INPUT drawing given";
  else if (names.size() > 2) line.error = "too many arguments: '" + names[2] + "'";
  else {
    // With a single name `output` stays empty, which stands for the default name.
    line.input = names[0];
    if (names.size() == 2) line.output = names[1];
  }
  return line;
}

}  // namespace quilmar::prep
