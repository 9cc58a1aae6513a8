// Currency: an exact amount in ten-thousandths, its plain text, its reading from text and from
// floating numbers, and an exact sum of any number of amounts.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tolvik {

inline constexpr int64_t kCurrencyScale = 10000;

// Currency: an exact amount in ten-thousandths (1.5 is 15000). Every int64 is a valid amount,
// from -922337203685477.5808 to 922337203685477.5807.
struct Currency {
    int64_t scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

// The amount as its nearest double (exact up to 2^53 ten-thousandths).
double toDouble(Currency amount);

// The number rounded to four places, halves to the even neighbour; nothing when it is not a
// number or does not fit the type.
std::optional<Currency> currencyFromDouble(double number);

// A decimal numeral that the type holds exactly: an optional sign, digits, and at most four
// decimals ("12", "-0.0001", "922337203685477.5807"); nothing for any other text.
std::optional<Currency> exactCurrency(QStringView text);

// The plain text of an amount: no grouping, no exponent, trailing zeros of the fraction left
// out ("12.5", "-0.0001", "3").
void appendCurrencyText(QString& out, Currency amount);
QString currencyText(Currency amount);
// The same text as ASCII characters from `out` on (at most kCurrencyTextMax); answers their end.
inline constexpr int kCurrencyTextMax = 21;
char* writeCurrencyText(char* out, Currency amount);

// The product of two amounts, or of an amount and a whole number given as an amount, rounded
// to four places (halves away from zero); nothing when it does not fit.
std::optional<Currency> currencyProduct(Currency a, Currency b);
std::optional<Currency> currencySum(Currency a, Currency b);
// An amount divided by a count, rounded to four places (halves to the even neighbour).
Currency currencyQuotient(Currency amount, int64_t count);
std::optional<Currency> currencyDifference(Currency a, Currency b);

// An exact sum of Currency amounts, kept in 128 bits so that no partial sum overflows. All
// zero bytes are an empty sum, and it is copied as bytes: SQLite's aggregate memory (zeroed,
// and only 8-byte aligned) can hold it, copied in and out.
class CurrencyTotal {
public:
    void add(Currency amount);
    bool empty() const { return !any_; }
    // Nothing when the total does not fit the type.
    std::optional<Currency> total() const;

private:
    __int128 total_ = 0;
    bool any_ = false;
};

}  // namespace tolvik
