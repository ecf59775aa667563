/*
 * Converts between numbers and text and narrows doubles to whole numbers. Val reads the longest
 * number at the start of a text and reports no error, giving 0 where there is none. Str writes
 * seven significant digits, while Format lays a number out by a pattern, taking its digits from
 * roundedDecimal. The functions keep no state between calls.
 */
#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace platform {

namespace {

// ASCII only: digits of other scripts would not survive the narrowing to char in Val.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double Val(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;

    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }

    std::string digits; // the accepted number without its sign, for from_chars
    // Decimal magnitude of the first significant digit, used only when from_chars reports a range
    // error, to tell overflow from underflow.
    long long magnitude = 0;
    bool seenSignificant = false;
    bool any = false;
    while (i < n && isAsciiDigit(text.at(i))) {
        const char c = char(text.at(i).unicode());
        if (c != '0' || seenSignificant) {
            seenSignificant = true;
            ++magnitude;
        }
        digits += c;
        any = true;
        ++i;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        qsizetype j = i + 1;
        std::string fraction;
        while (j < n && isAsciiDigit(text.at(j))) {
            const char c = char(text.at(j).unicode());
            // Zeros right after the point lower the magnitude until the first other digit: "0.001"
            // ends at -2 and "0.5" at 0, while the loop above takes "123" to 3.
            if (!seenSignificant) {
                if (c == '0')
                    --magnitude;
                else
                    seenSignificant = true;
            }
            fraction += c;
            ++j;
        }
        // A point needs digits on at least one side, so "5." and ".5" count, while a lone "." is
        // no number and gives 0.
        if (any || !fraction.empty()) {
            digits += '.';
            digits += fraction;
            any = true;
            i = j;
        }
    }
    if (!any) return 0.0;

    // An exponent counts only when at least one digit follows "e", "e+" or "e-".
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) {
            expNegative = text.at(j) == QLatin1Char('-');
            ++j;
        }
        if (j < n && isAsciiDigit(text.at(j))) {
            std::string exponent;
            long long expValue = 0;
            while (j < n && isAsciiDigit(text.at(j))) {
                exponent += char(text.at(j).unicode());
                // Stops growing once it has reached 100000, so a long exponent cannot overflow the
                // integer; the value stays below 1000000, which is still far beyond a double's
                // range.
                if (expValue < 100000) expValue = expValue * 10 + (text.at(j).unicode() - '0');
                ++j;
            }
            digits += 'e';
            if (expNegative) digits += '-';
            digits += exponent;
            magnitude += expNegative ? -expValue : expValue;
        }
    }

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    Q_UNUSED(ptr);
    // from_chars reports the same error for too large and too small: "1e400" has magnitude 401 and
    // becomes infinity, "1e-400" has -399 and becomes 0.
    if (ec == std::errc::result_out_of_range)
        value = (seenSignificant && magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

// Saturates instead of wrapping: 3e9 gives 2147483647, NaN gives 0, and 2.9 and -2.9 give 2 and
// -2.
std::int32_t toInt32(double v) {
    if (std::isnan(v)) return 0;
    // Compare before converting: a cast of an out-of-range double is undefined behaviour.
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v); // truncates toward zero
}

double Round(double v) {
    return std::round(v);
}

QString Str(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (v == 0.0) return QStringLiteral("0"); // also for -0.0
    // 1234567 comes out in full, but 12345678 needs an eighth digit and becomes 1.234568e+07.
    return QString::number(v, 'g', 7);
}

namespace {

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// The exact decimal expansion of |v| rounded to `decimals` places, halves away from zero.
// Every finite double has a terminating expansion of at most 1074 fraction digits, so printing
// with that precision is exact and the rounding below sees the true digits.
std::string roundedDecimal(double v, int decimals) {
    // 1.005 is stored slightly below its written value, so two places give 1.00, while 0.125 is
    // exact and gives 0.13.
    static constexpr int kExact = 1080;
    std::string buf(340 + kExact, '\0');
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, kExact);
    std::string s(buf.data(), res.ptr);
    const auto point = s.find('.');
    const std::size_t keep = point + (decimals > 0 ? std::size_t(decimals) + 1 : 0);
    const bool up = s[point + std::size_t(decimals) + 1] >= '5';
    s.resize(keep);
    if (up) {
        // The carry runs left over nines and skips the point. If only zeros remain, it ran off the
        // front and a 1 goes there: 9.96875 at one place turns from "9.9" into "0.0" and then
        // "10.0".
        std::size_t k = s.size();
        while (k > 0) {
            --k;
            if (s[k] == '.') continue;
            if (s[k] == '9') {
                s[k] = '0';
                continue;
            }
            ++s[k];
            break;
        }
        if (k == 0 && s[0] == '0' && up && s.find_first_not_of("0.") == std::string::npos)
            s.insert(s.begin(), '1');
    }
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

// Scans the pattern, rounds the value to the places it allows, trims and pads the digits, then
// joins prefix, number and suffix. 1234.5 with "#,##0.00" gives "1,234.50", and 0.25 with "0%"
// gives "25%". NaN and infinity skip the pattern and come out as in Str.
QString Format(double v, const QString& pattern) {
    if (!std::isfinite(v)) return Str(v);

    // Split into literal prefix, the run of placeholders, and literal suffix. A literal is a sign
    // slot when it is an unescaped "-" or "+".
    struct Literal {
        QChar c;
        bool signSlot;
    };
    std::vector<Literal> prefix, suffix;
    QString run;
    bool percent = false, signShown = false;
    int stage = 0; // 0 prefix, 1 run, 2 suffix
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        Literal lit{c, false};
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            lit.c = pattern.at(++i);
        } else if (isPlaceholder(c) && stage < 2) {
            stage = 1;
            run += c;
            continue;
        } else {
            if (c == QLatin1Char('%')) percent = true;
            lit.signSlot = c == QLatin1Char('-') || c == QLatin1Char('+');
            signShown = signShown || lit.signSlot;
        }
        // The first literal after the run closes it, so a later placeholder character prints as
        // itself.
        if (stage == 1) stage = 2;
        (stage == 0 ? prefix : suffix).push_back(lit);
    }

    if (percent) v *= 100.0;
    const qsizetype pointAt = run.indexOf(QLatin1Char('.'));
    const QString intRun = pointAt < 0 ? run : run.left(pointAt);
    const QString fracRun = pointAt < 0 ? QString() : run.mid(pointAt + 1).remove(QLatin1Char(','));
    const int minInt = int(intRun.count(QLatin1Char('0')));
    const int maxFrac = int(fracRun.size());
    // Counts the places up to the last 0, so "0.0#" keeps at least one and "0.#0" two; without a 0
    // the result is -1 + 1 = 0.
    const int minFrac = int(fracRun.lastIndexOf(QLatin1Char('0')) + 1);
    const bool group = intRun.contains(QLatin1Char(','));

    const std::string rounded = roundedDecimal(v, maxFrac);
    const auto point = rounded.find('.');
    QString intDigits = QString::fromLatin1(rounded.substr(0, point));
    QString fracDigits =
        point == std::string::npos ? QString() : QString::fromLatin1(rounded.substr(point + 1));
    const bool isZero = rounded.find_first_not_of("0.") == std::string::npos;
    // Tested after rounding, so -0.04 with "0.0" gives "0.0" without a minus.
    const bool negative = v < 0 && !isZero;

    // A zero integer part vanishes unless the pattern has a 0 there: 0.5 gives ".5" with "#.#" and
    // "0.5" with "0.0".
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    while (fracDigits.size() > minFrac && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    if (group) {
        // Works from the right, so an insertion does not shift the places still to come. Padding
        // zeros are grouped too: 5 with "0,000" gives "0,005".
        for (qsizetype k = intDigits.size() - 3; k > 0; k -= 3)
            intDigits.insert(k, QLatin1Char(','));
    }
    QString number = intDigits;
    if (!run.isEmpty() && pointAt >= 0 && !fracDigits.isEmpty()) number += QLatin1Char('.') + fracDigits;
    if (run.isEmpty()) number.clear();

    auto resolve = [negative](const std::vector<Literal>& literals) {
        QString out;
        for (const Literal& lit : literals) {
            if (!lit.signSlot)
                out += lit.c;
            else if (negative)
                out += QLatin1Char('-');
            else if (lit.c == QLatin1Char('+'))
                out += QLatin1Char('+');
        }
        return out;
    };
    QString out = resolve(prefix);
    // A "-" slot shows a minus or nothing and a "+" slot a minus or a plus. Without a slot the
    // minus goes between prefix and digits: -5 with "$0" gives "$-5".
    if (negative && !signShown) out += QLatin1Char('-');
    return out + number + resolve(suffix);
}

} // namespace platform
