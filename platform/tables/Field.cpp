/*
 * Converts a field's stored value between its three forms: no value, text or a double. Text and
 * numbers are checked against the field's declared type and size. Empty text and no value both
 * count as null. Every write goes through the owning data set's SetFieldValue at this field's
 * index. Bad input raises EDBEngineError carrying the owner's file description.
 */
#include "platform/tables/Field.h"

#include "platform/tables/DataSet.h"
#include "platform/tables/EDBEngineError.h"
#include "platform/core/runtime/Text.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {
// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so "é" (two bytes) counts as
// one.
size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The run-time library's general float format: 15 significant digits,
// "E" exponents without '+' or leading zeros ("1E-5", "1.5E20").
std::string FloatText(double d) {
    if (std::isnan(d)) return "NAN";
    if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
    // As printf's "%.15G" writes it (the grids format every visible cell).
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    std::string s(buf, written.ptr);
    // Rewrites the exponent: "1e-05" gives mantissa "1" and exponent "-05", then "05" after the
    // sign is stripped, then "5", so "1E-5". "1.5e+20" gives "1.5E20".
    size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
    size_t nz = exp.find_first_not_of('0');
    // An exponent of only zeros stays as "0" rather than becoming empty.
    exp = nz == std::string::npos ? "0" : exp.substr(nz);
    return mant + "E" + (neg ? "-" : "") + exp;
}

bool ParseFloat(const std::string& text, double& out) {
    const std::optional<double> read = ParseDecimal(text);
    if (read) out = *read;
    return read.has_value();
}
}  // namespace

// A double is never null, even 0 or NaN.
bool TField::IsNull() const {
    const TValue& v = Value();
    if (std::holds_alternative<std::monostate>(v)) return true;
    // Empty text is no value, as in the class library's tables.
    if (const auto* s = std::get_if<std::string>(&v)) return s->empty();
    return false;
}

std::string TField::Text(const TValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* d = std::get_if<double>(&value)) return FloatText(*d);
    // No value gives empty text.
    return "";
}

std::string TField::AsString() const { return Text(Value()); }

double TField::AsFloat() const {
    const TValue& v = Value();
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Blank text reads as 0 instead of raising an error.
        if (TrimWhitespace(*s).empty()) return 0;
        double d = 0;
        if (!ParseFloat(*s, d))
            throw EDBEngineError("'" + *s + "' is not a valid floating point value for field '" + def_.Name + "'.",
                                 owner_->FileDescription());
        return d;
    }
    return 0;
}

// Rounds halfway cases away from zero: 2.5 gives 3 and -2.5 gives -3.
int TField::AsInteger() const { return static_cast<int>(std::lround(AsFloat())); }

void TField::SetAsString(const std::string& text) {
    switch (def_.DataType) {
    case TFieldType::ftFloat: {
        // Blank text clears a float field rather than storing 0.
        if (TrimWhitespace(text).empty()) return Clear();
        double d = 0;
        if (!ParseFloat(text, d))
            throw EDBEngineError("'" + text + "' is not a valid floating point value for field '" + def_.Name + "'.",
                                 owner_->FileDescription());
        return SetAsFloat(d);
    }
    case TFieldType::ftString:
        // The limit is in characters, not bytes. A Size of 0 or less sets no limit.
        if (def_.Size > 0 && Utf8Length(text) > static_cast<size_t>(def_.Size))
            throw EDBEngineError("Field '" + def_.Name + "' holds at most " + std::to_string(def_.Size) +
                                     " characters.",
                                 owner_->FileDescription());
        // Text that passes the size check is then stored like the other types.
        [[fallthrough]];
    default:
        // Empty text is stored as no value, which matches IsNull.
        if (text.empty()) return Clear();
        owner_->SetFieldValue(index_, text);
    }
}

void TField::SetAsFloat(double value) {
    if (def_.DataType == TFieldType::ftFloat) return owner_->SetFieldValue(index_, value);
    // A field that is not float receives the number as text, so a string field's size limit
    // applies to the formatted text. For example, 1.0/3 becomes "0.333333333333333", which is 17
    // characters.
    SetAsString(FloatText(value));
}

void TField::SetAsBytes(const std::string& bytes) { owner_->SetFieldValue(index_, FromBytes(def_, bytes, *owner_)); }

// Applies SetAsString's rules but returns the value instead of storing it. Text made only of
// blanks is no value for a float field, yet is kept as text for other types.
TValue TField::FromBytes(const TFieldDef& def, const std::string& bytes, const TDataSet& owner) {
    switch (def.DataType) {
    case TFieldType::ftFloat: {
        if (TrimWhitespace(bytes).empty()) return std::monostate{};
        double d = 0;
        if (!ParseFloat(bytes, d))
            throw EDBEngineError("'" + bytes + "' is not a valid floating point value for field '" + def.Name + "'.",
                                 owner.FileDescription());
        return d;
    }
    case TFieldType::ftString:
        if (def.Size > 0 && Utf8Length(bytes) > static_cast<size_t>(def.Size))
            throw EDBEngineError("Field '" + def.Name + "' holds at most " + std::to_string(def.Size) + " characters.",
                                 owner.FileDescription());
        break;
    default: break;
    }
    if (bytes.empty()) return std::monostate{};
    return bytes;
}

void TField::Clear() { owner_->SetFieldValue(index_, std::monostate{}); }

}  // namespace platform
