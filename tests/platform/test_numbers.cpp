/*
 * Runs the number helpers over tables of sample values: reading a number from the front of a text,
 * narrowing a double to int, rounding, and writing numbers plainly or by a pattern. A slot whose
 * name ends in _data fills the rows, and Qt Test then calls the slot of the same name once for
 * each row, where QFETCH picks the columns by name. The slots share no state, so a row can be
 * added or moved without touching the others. The program runs without an application object, so
 * nothing called here may need an event loop.
 */
#include "platform/Numbers.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace platform;

class TestNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Val reads the longest number at the start of the text, after blanks and an optional sign,
    // and ignores what follows. Text without a number there gives 0 and no error, so a caller
    // can't tell "abc" from "0".
    void val_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("unit after number") << "12.5px" << 12.5;
        QTest::newRow("leading blanks and sign") << " -3" << -3.0;
        QTest::newRow("tab and plus") << "\t+7" << 7.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("comma first") << ",5" << 0.0;
        // The comma ends the number in any locale: "1,5" reads as 1, not 1.5.
        QTest::newRow("comma is not a separator") << "1,5" << 1.0;
        QTest::newRow("fraction only") << ".25" << 0.25;
        QTest::newRow("negative fraction only") << "-.5" << -0.5;
        QTest::newRow("trailing point") << "7." << 7.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("blank after sign") << "- 3" << 0.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("negative exponent") << "25E-1mm" << 2.5;
        // An e belongs to the number only when digits follow it. In "2e" and "2e+x" reading falls
        // back to the 2 before it.
        QTest::newRow("bare e") << "2e" << 2.0;
        QTest::newRow("e with sign only") << "2e+x" << 2.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("leading zeros") << "007" << 7.0;
        // U+0663 is the Arabic-Indic digit three. QChar::isDigit accepts it, so a parser built on
        // that test would not stop here.
        QTest::newRow("non-ascii digit") << QString::fromUtf8("\u0663") << 0.0;
        QTest::newRow("underflow") << "1e-400" << 0.0;
        // The text stands for 1e-401, below the smallest positive double, so a long run of digits
        // also has to underflow to 0.
        QTest::newRow("tiny long fraction") << "0." + QString(400, '0') + "1" << 0.0;
    }
    void val() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference, but that margin shrinks to nothing
        // at 0, so the rows expecting 0.0 need an exact zero.
        QCOMPARE(Val(text), expected);
    }
    void valOverflowIsInfinite() {
        // std::isinf accepts either sign, which is why the negative text is checked for being
        // below zero.
        QVERIFY(std::isinf(Val("1e400")));
        QVERIFY(Val("-1e400") < 0);
        // A 1 with 400 zeros overflows through its digits alone, without an exponent.
        QVERIFY(std::isinf(Val("1" + QString(400, '0'))));
    }

    void truncation_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // toInt32 cuts toward zero, turns NaN into 0 and holds values out of range at the nearest
        // int limit. A bare cast of such values is undefined behaviour in C++.
        QTest::newRow("2.9") << 2.9 << 2;
        QTest::newRow("-2.9") << -2.9 << -2;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("1e12") << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("-1e12") << -1e12 << std::numeric_limits<int>::min();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
        // The fraction is dropped before the limit matters: 2147483646.9 gives 2147483646, neither
        // rounded up nor held at 2147483647.
        QTest::newRow("just below max") << 2147483646.9 << 2147483646;
        QTest::newRow("min exactly") << -2147483648.0 << std::numeric_limits<int>::min();
    }
    void truncation() {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(toInt32(value), expected);
    }

    void round_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Halves go away from zero on both sides. Rounding halves to even would give 2 and -2
        // here.
        QTest::newRow("2.5") << 2.5 << 3.0;
        QTest::newRow("-2.5") << -2.5 << -3.0;
        QTest::newRow("2.49") << 2.49 << 2.0;
    }
    void round() {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(Round(value), expected);
    }

    void str_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 123.0 << "123";
        QTest::newRow("fraction") << 12.5 << "12.5";
        // Str keeps seven significant digits, counted over the whole number: one before the point
        // leaves six after it.
        QTest::newRow("seven digits") << 3.14159265 << "3.141593";
        QTest::newRow("negative zero") << -0.0 << "0";
        // Eight digits before the point are more than the seven kept, so the text changes to
        // exponent form.
        QTest::newRow("large") << 12345678.9 << "1.234568e+07";
    }
    void str() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Str(value), expected);
    }
    void strOfIntegers() {
        QCOMPARE(Str(3), QString("3"));
        QCOMPARE(Str(-42LL), QString("-42"));
        // This is the largest 64-bit unsigned value. A double holds 53 bits of precision, so a
        // detour through one would change the last digits.
        QCOMPARE(Str(std::uint64_t(18446744073709551615ull)), QString("18446744073709551615"));
    }

    void format_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // In a pattern, 0 forces a digit and # shows one only where the number has it. The count
        // of places after the point sets the rounding, so 1.46484375 becomes 1.5.
        QTest::newRow("#.0 size") << 1.46484375 << "#.0"
                                  << "1.5";
        QTest::newRow("#.0 below one") << 0.5 << "#.0"
                                       << ".5";
        QTest::newRow("#.0 whole") << 10.0 << "#.0"
                                   << "10.0";
        QTest::newRow("00.00 pads") << 3.14159 << "00.00"
                                    << "03.14";
        QTest::newRow("00.00 hundred") << 100.0 << "00.00"
                                       << "100.00";
        // The sign stands outside the padded places: 3.5 fills 00.00 as 03.50 and the minus goes
        // in front.
        QTest::newRow("00.00 negative") << -3.5 << "00.00"
                                        << "-03.50";
        QTest::newRow("0.0 rounds up") << 1.55 << "0.0"
                                       << "1.6"; // 1.55 is stored just above
        // Rounding to one decimal turns 9.96 into 10.0, so the whole part may outgrow the places
        // in the pattern.
        QTest::newRow("0.0 carry") << 9.96 << "0.0"
                                   << "10.0";
        // 0.125 is exact in binary, so this is a true tie and shows that ties go away from zero.
        QTest::newRow("0.00 exact half away") << 0.125 << "0.00"
                                              << "0.13";
        QTest::newRow("0.00 negative half") << -0.125 << "0.00"
                                            << "-0.13";
        // The sign is decided after rounding: -0.001 becomes 0.00 at two decimals and loses its
        // minus.
        QTest::newRow("0.00 no negative zero") << -0.001 << "0.00"
                                               << "0.00";
        QTest::newRow("0.00 binary below half") << 2.675 << "0.00"
                                                << "2.67"; // stored as 2.67499...
        QTest::newRow("#.## trims") << 1.5 << "#.##"
                                    << "1.5";
        QTest::newRow("#.## whole drops point") << 2.0 << "#.##"
                                                << "2";
        QTest::newRow("#.## rounds") << 2.999 << "#.##"
                                     << "3";
        // With no forced digit, zero gives an empty text.
        QTest::newRow("# zero") << 0.0 << "#"
                                << "";
        QTest::newRow("0 rounds half up") << 2.5 << "0"
                                          << "3";
        QTest::newRow("grouping") << 1234567.891 << "#,###.00"
                                  << "1,234,567.89";
        // A percent sign in the pattern multiplies by 100 before rounding: 0.256 becomes 25.6,
        // then 26.
        QTest::newRow("percent") << 0.256 << "0%"
                                 << "26%";
        QTest::newRow("literal suffix") << 1.5 << "0.0 MB"
                                        << "1.5 MB";
        // The pattern itself is 0 \# because C++ takes one backslash. The other makes the #
        // literal and is not printed.
        QTest::newRow("escaped placeholder") << 7.0 << "0 \\#"
                                             << "7 #";
        // A minus in the pattern prints nothing for a positive value, while a plus prints the sign
        // of either kind.
        QTest::newRow("minus slot positive") << 3.0 << "-0"
                                             << "3";
        QTest::newRow("plus slot") << 3.0 << "+0"
                                   << "+3";
        QTest::newRow("plus slot negative") << -3.0 << "+0"
                                            << "-3";
        // 1e20 is beyond the range of 64-bit integers, so the digits can't be produced by way of
        // one.
        QTest::newRow("huge") << 1e20 << "0"
                              << "100000000000000000000";
    }
    void format() {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Format(value, pattern), expected);
    }
};

QTEST_APPLESS_MAIN(TestNumbers)
#include "test_numbers.moc"
