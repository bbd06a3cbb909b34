/*
 * Checks the JSON reader, the element type and the writer, first on hand-made cases, then against
 * a Python reference script and by round trips of random values. Read results are mostly compared
 * as canon() strings, which show the kind, the element count and the exact bits of a double, so
 * that a difference in type or rounding cannot pass unnoticed. ValueMaker supplies random trees
 * from fixed seeds, so a failure can be repeated. The oracle tests exchange hex lines with the
 * script through oracle::run().
 */
#include "json.h"
#include "oracle.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>

using json::Element;
using oracle::canon;

namespace
{

std::string canonOf( const std::string& txt )
{ return canon( json::parseText(txt) ); }


// Gives the message of a std::runtime_error. Other exception types are not caught and fail the
// test themselves, and the fixed text makes a missing throw show up as a plain string mismatch.
std::string thrownBy( const std::function<void()>& fn )
{
    try { fn(); }
    catch ( const std::runtime_error& err ) { return err.what(); }
    return "(nothing thrown)";
}


// Depth 3 gives "[[[]]]".
std::string nested( int depth )
{ return std::string(size_t(depth),'[') + std::string(size_t(depth),']'); }


/* Random values with printable, control and multi-byte characters. With
   'clean' they avoid what the lenient reader changes on purpose: white
   space at string ends, nulls inside arrays and non-finite numbers. */
class ValueMaker
{
public:
    ValueMaker( unsigned seed, bool clean ) : rng_(seed), clean_(clean) {}

    // The length counts characters, not bytes: a multi-byte one adds up to four, so text(10) can
    // return 40 bytes.
    std::string text( int maxlen, bool forkey=false )
    {
	static const char* multi[] = { "\xc3\xa9", "\xe2\x82\xac",
				       "\xe4\xb8\xad", "\xf0\x9f\x98\x80" };
	std::string res;
	const int len = pick( 0, maxlen );
	for ( int idx=0; idx<len; idx++ )
	{
	    // One character in ten is multi-byte and one in ten a control character, the null byte
	    // included. The rest run from blank up to and including 0x7f.
	    const int kind = pick( 0, 9 );
	    if ( kind == 0 )
		res += multi[pick(0,3)];
	    else
	    {
		char ch = char( kind == 1 ? pick(0,0x1f) : pick(0x20,0x7f) );
		// Keys are held as written: escapes are tested on their own,
		// and a clean key needs none
		if ( forkey && (ch == '\\' ||
				(clean_ && (ch == '"' || (unsigned char)ch < 0x20))) )
		    ch = '/';
		res += ch;
	    }
	}
	if ( clean_ )
	{
	    // Trimming comes last, because blanks can be drawn at any place. With " ab " the first
	    // other character is at 1 and the last at 2, so 2-1+1 = 2 characters stay; a text of
	    // blanks only becomes empty.
	    static const char* ws = " \t\n\v\f\r";
	    const auto first = res.find_first_not_of( ws );
	    res = first == std::string::npos ? std::string()
		: res.substr( first, res.find_last_not_of(ws)-first+1 );
	}
	return res;
    }

    double real()
    {
	// Values at the edges: negative zero, the smallest subnormal, the smallest normal and the
	// largest finite double, and 2147483648, the first whole number too large for an int32.
	static const double specials[] = { 0.5, -0., 1e-7, 5e-324,
		2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 1e22,
		123456789.125, 3., 2147483648., -1e-300 };
	const int kind = pick( 0, 3 );
	if ( kind == 0 )
	    return specials[pick(0,11)];
	// For a clean maker this kind falls through to the random bits below.
	if ( kind == 1 && !clean_ )
	    return pick(0,1) ? std::numeric_limits<double>::quiet_NaN()
			     : -std::numeric_limits<double>::infinity();
	// Random bit patterns reach all exponents, which a uniform range of values would hardly do.
	// About one pattern in 2048 is infinite or NaN and is drawn again.
	for ( ;; )
	{
	    const uint64_t bits = rng_();
	    double val;
	    std::memcpy( &val, &bits, sizeof(val) );
	    if ( std::isfinite(val) )
		return val;
	}
    }

    Element value( int depth, bool inarray )
    {
	// From depth 4 on only the plain kinds 0 to 4 can be drawn, which ends the recursion.
	// Containers made here thus sit at depths 0 to 3.
	switch ( pick(0, depth < 4 ? 7 : 4) )
	{
	    case 0: return Element::makeString( text(10) );
	    case 1: return Element::makeInt( pick(0,1)
			? int32_t(rng_()) : int32_t(pick(-1000,1000)) );
	    case 2: return Element::makeDouble( real() );
	    case 3: return Element( pick(0,1) == 1 );
	    // The reader drops nulls from arrays, so "[1,null,2]" comes back with two elements. A
	    // clean array gets false in that place to keep its count.
	    case 4: return clean_ && inarray ? Element(false) : Element();
	    case 5: case 6:
	    {
		Element obj = Element::makeObject();
		for ( int idx=pick(0,4); idx>0; idx-- )
		{
		    std::string key;
		    // The reader refuses a text with an empty key, and trimming can leave a key empty, so
		    // draw until there is something. A key drawn twice overwrites its earlier value, so an
		    // object can end up with fewer members than were drawn.
		    while ( key.empty() )
			key = text( 6, true );
		    obj[key] = value( depth+1, false );
		}
		return obj;
	    }
	    default:
	    {
		Element arr = Element::makeArray();
		for ( int idx=pick(0,4); idx>0; idx-- )
		    arr.mElements.push_back( value(depth+1,true) );
		return arr;
	    }
	}
    }

    // The outermost value has to be an object or array, because the writer returns an empty text
    // for anything else.
    Element top()
    {
	Element res = pick(0,1) ? Element::makeObject() : Element::makeArray();
	if ( res.mValueType == json::ObjectVal )
	    res["k"] = value( 0, false );
	else
	    res.mElements.push_back( value(0,true) );
	return res;
    }

private:
    int pick( int lo, int hi )
    { return std::uniform_int_distribution<int>( lo, hi )( rng_ ); }

    // Every draw advances this one generator, so adding or reordering a draw changes all values
    // made after it.
    std::mt19937_64	rng_;
    bool		clean_;
};

} // namespace


TEST( JsonReader, LenientAndStrictRules )
{
    // The letter d followed by the bits of 2^31 in hex: the exponent field 0x41e is 1054, and 1054
    // - 1023 = 31.
    const std::string d2p31 = "d41e0000000000000;";
    // Expected values are in canon() form: "o3:k61;tk62;nk63;f" is an object of three members,
    // with key "a" (hex 61) true, "b" null and "c" false. A bare "n" means that the reader gave a
    // null element, its answer to a text it refuses. White space outside strings does not separate
    // tokens, so "[1 2]" gives 12, and whole numbers outside the int32 range become doubles. Some
    // cut-off texts keep their outer container, as "[[1,2]" does with "a0:".
    const struct { const char* txt; std::string expected; } cases[] = {
	{ "{}", "o0:" },
	{ " {  \t } \n", "o0:" },
	{ "[]", "a0:" },
	{ "\t[ ]  ", "a0:" },
	{ "5", "n" },
	{ "\"x\"", "n" },
	{ "", "n" },
	{ "{", "n" },
	{ "{\"a\":TRUE,\"b\":Null,\"c\":False}", "o3:k61;tk62;nk63;f" },
	{ "[2147483647]", "a1:i2147483647;" },
	{ "[2147483648]", "a1:" + d2p31 },
	{ "[-2147483648]", "a1:i-2147483648;" },
	{ "[-2147483649]", "a1:dc1e0000000200000;" },
	{ "[1180591620717411303424]", "a1:d4450000000000000;" },
	{ "[1.5e3]", "a1:d4097700000000000;" },
	{ "[1E2, 1., +1.5, +5, -0]",
	  "a5:d4059000000000000;d3ff0000000000000;d3ff8000000000000;i5;i0;" },
	{ "{\"a\":0x10}", "n" },
	{ "{\"a\":.5}", "n" },
	{ "[0x1.8p3]", "n" },
	{ "[1e5e]", "n" },
	{ "[e5]", "n" },
	{ "[NaN]", "n" },
	{ "[Infinity]", "n" },
	{ "[-Infinity]", "n" },
	{ "[1e400]", "n" },
	{ "{\"a\":1 2}", "o1:k61;i12;" },
	{ "[t rue, F ALSE]", "a2:tf" },
	{ "[1,null,2]", "a2:i1;i2;" },
	{ "[1,,2]", "a2:i1;i2;" },
	{ "[\"a,b\",\"c]\"]", "a2:s612c62;s635d;" },
	{ "{\"s\":\"  word  \"}", "o1:k73;s776f7264;" },
	{ "{\"s\":\"a\\u00e9b\"}", "o1:k73;s61c3a962;" },
	{ "{\"s\":\"\\u20ac\"}", "o1:k73;se282ac;" },
	{ "{\"s\":\"\\ud83d\\ude00\"}", "o1:k73;sf09f9880;" },
	{ "{\"s\":\"\\ud83dx\"}", "o1:k73;sefbfbd78;" },
	{ "{\"s\":\"\\u12\"}", "o1:k73;s3132;" },
	{ "{\"s\":\"\\u12zz\"}", "o1:k73;s31327a7a;" },
	{ "{\"s\":\"a\\qb\"}", "o1:k73;s6162;" },
	{ "{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\tx\"}",
	  "o1:k73;s225c2f080c0a0d0978;" },
	{ "{\"a\\\"b\":1}", "o1:k615c2262;i1;" },
	{ "{\"k\":1,\"k\":2}", "o1:k6b;i2;" },
	{ "{\"o\":{\"p\":\"x\\\\\"},\"q\":1}", "o2:k6f;o1:k70;s785c;k71;i1;" },
	{ "{\n  \"a\": 1,\n  \"b\": [\n    true\n  ]\n}", "o2:k61;i1;k62;a1:t" },
	{ "[1, \"a\", [true, {}]]", "a3:i1;s61;a2:to0:" },
	{ "[\"a\" x]", "n" },
	{ "[1 2]", "a1:i12;" },
	{ "{\"a\":{\"b\":1}", "o1:k61;n" },
	{ "[[1,2]", "a0:" },
	{ "{\"a\":[1}]}", "n" },
	{ "{\"\":1}", "n" },
	{ "{\"a\" 1}", "n" },
	{ "{\"a:1}", "n" },
	{ "{\"a\":1,}", "n" },
	{ "{\"a\":\"x}", "n" },
	{ "{\"a\":}", "o1:k61;n" },
	{ "[{\"a\":1}{\"b\":2}]", "n" },
    };
    for ( const auto& cs : cases )
	EXPECT_EQ( canonOf(cs.txt), cs.expected ) << cs.txt;
}


TEST( JsonReader, NestingLimit )
{
    // Built from the inside out: the innermost array is empty and each further level wraps it as
    // the single element, so depth 3 reads "a1:a1:a0:".
    std::string deepest = "a0:";
    for ( int idx=1; idx<json::cMaxDepth; idx++ )
	deepest = "a1:" + deepest;
    EXPECT_EQ( canonOf(nested(json::cMaxDepth)), deepest );
    EXPECT_EQ( canonOf(nested(json::cMaxDepth+1)), "n" );
    // Far past the limit and never closed. A reader that recursed for every bracket could run out
    // of stack here.
    EXPECT_EQ( canonOf(std::string(100000,'[')), "n" );
    // The object counts as a level too, so an array nest of exactly the limit is one too deep
    // inside it.
    EXPECT_EQ( canonOf("{\"a\":" + nested(json::cMaxDepth) + "}"), "n" );
}


TEST( JsonElement, NumbersCarryAllThreeFields )
{
    // Whatever the kind, all three getters must work. The integer is cut towards zero, so -2.7
    // gives -2 and -0.75 gives 0, and is clamped to the int32 range, so 1e30 gives 2147483647. A
    // double beyond the float range becomes an infinite float. The lowest int32 is written as a
    // subtraction because 2147483648 itself does not fit an int.
    const struct { Element el; uint32_t kind; int32_t i; float f; double d; }
    cases[] = {
	{ Element(2.7), json::DoubleVal, 2, 2.7f, 2.7 },
	{ Element(-2.7), json::DoubleVal, -2, -2.7f, -2.7 },
	{ Element::makeInt(5), json::IntVal, 5, 5.f, 5. },
	{ Element::makeFloat(1.5f), json::FloatVal, 1, 1.5f, 1.5 },
	{ Element::makeFloat(-0.75f), json::FloatVal, 0, -0.75f, -0.75 },
	{ Element(1e30), json::DoubleVal, 2147483647, 1e30f, 1e30 },
	{ Element(-1e300), json::DoubleVal, -2147483647-1,
	  -std::numeric_limits<float>::infinity(), -1e300 },
    };
    for ( const auto& cs : cases )
    {
	EXPECT_EQ( cs.el.mValueType, cs.kind );
	EXPECT_TRUE( cs.el.IsNumeric() );
	EXPECT_EQ( cs.el.getInt(), cs.i );
	EXPECT_EQ( cs.el.getFloat(), cs.f );
	EXPECT_EQ( cs.el.getDouble(), cs.d );
    }

    const Element fresh;
    EXPECT_EQ( fresh.mValueType, json::NullVal );
    EXPECT_EQ( fresh.mIntValue, 0 );
    EXPECT_FALSE( fresh.mBoolValue );
    EXPECT_TRUE( Element(true).getBool() );
    EXPECT_EQ( Element(true).mValueType, json::BoolVal );
}


// A read of the wrong kind throws instead of converting, and the message names the kind that was
// needed. The texts are compared in full, so rewording one in the element class breaks this test.
TEST( JsonElement, TypedReadsCheckTheKind )
{
    const std::string numreq = "json mValueType==IsNumeric() required";
    const std::string objreq = "json mValueType==ObjectVal required";
    Element str = Element::makeString( "x" );
    EXPECT_EQ( thrownBy([&]{ str.getInt(); }), numreq );
    EXPECT_EQ( thrownBy([&]{ str.getFloat(); }), numreq );
    EXPECT_EQ( thrownBy([&]{ str.getBool(); }),
	       "json mValueType==BoolVal required" );
    EXPECT_EQ( thrownBy([&]{ Element(true).getString(); }),
	       "json mValueType==StringVal required" );
    EXPECT_EQ( thrownBy([&]{ str.getElements(); }),
	       "json mValueType==ArrayVal required" );
    EXPECT_EQ( thrownBy([&]{ str.getMembers(); }), objreq );
    EXPECT_EQ( thrownBy([&]{ str.hasKey("a"); }), objreq );
    EXPECT_EQ( thrownBy([&]{ str["a"]; }), objreq );
    EXPECT_EQ( str.getString(), "x" );

    Element obj = Element::makeObject();
    // The order of these three checks matters: looking up a missing key with [] adds it as a null
    // member, which the second hasKey() then finds.
    EXPECT_FALSE( obj.hasKey("a") );
    EXPECT_TRUE( obj["a"].isNull() );
    EXPECT_TRUE( obj.hasKey("a") );

    // Values: a copy is a tree of its own
    obj["a"] = Element::makeArray();
    obj["a"].mElements.push_back( Element::makeInt(1) );
    Element copy = obj;
    copy["a"].mElements.clear();
    EXPECT_EQ( obj.getMembers().at("a").getElements().size(), 1u );
}


TEST( JsonWriter, TextForm )
{
    // Members are added as b, a, s but expected as a, b, s, since the writer follows key order and
    // not the order of adding.
    Element obj = Element::makeObject();
    obj["b"] = Element::makeInt( 1 );
    obj["a"] = Element( 0.5 );
    // The value holds one backslash. It is doubled in the text and must be single again after
    // reading.
    obj["s"] = Element::makeString( "C:\\x" );
    const std::string txt = json::toText( obj ).stdStr();
    EXPECT_EQ( txt, "{\"a\":0.500000,\"b\":1,\"s\":\"C:\\\\x\"}" );
    EXPECT_EQ( json::parseText(txt).getMembers().at("s").getString(), "C:\\x" );

    // Plain values are wrapped in an array, because on their own they give an empty text, as the
    // last three checks of this test show.
    const auto textOf = []( const Element& el )
    {
	Element arr = Element::makeArray();
	arr.mElements.push_back( el );
	return json::toText( arr ).stdStr();
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Six decimals are expected where they hold the value, as 0.100000 does for 0.1. Where they
    // would lose digits another form is: 1e-7 would turn into 0.000000, so it is written as 1e-07.
    // Non-finite numbers become null. The slash and byte 0x7f are written without an escape.
    const struct { Element el; const char* txt; } cases[] = {
	{ Element::makeString("q\"b\\s/\x01\x1f\n\r\t\b\f\x7f"),
	  "[\"q\\\"b\\\\s/\\u0001\\u001f\\n\\r\\t\\b\\f\x7f\"]" },
	{ Element::makeString("\xe2\x82\xac"), "[\"\xe2\x82\xac\"]" },
	{ Element(1e-7), "[1e-07]" },
	{ Element(0.1), "[0.100000]" },
	{ Element(0.1234567), "[0.1234567]" },
	{ Element(3.), "[3.000000]" },
	{ Element(-0.), "[-0.000000]" },
	{ Element(2147483648.), "[2147483648.000000]" },
	{ Element(nan), "[null]" },
	{ Element(-inf), "[null]" },
	{ Element::makeFloat(0.1f), "[0.100000]" },
	{ Element::makeFloat(1e-7f), "[1e-07]" },
	{ Element::makeFloat(std::numeric_limits<float>::quiet_NaN()),
	  "[null]" },
	{ Element::makeInt(-2147483647-1), "[-2147483648]" },
	{ Element(true), "[true]" },
	{ Element(), "[null]" },
	{ Element::makeArray(), "[[]]" },
	{ Element::makeObject(), "[{}]" },
    };
    for ( const auto& cs : cases )
	EXPECT_EQ( textOf(cs.el), cs.txt );

    EXPECT_EQ( json::toText(Element(1.5)).stdStr(), "" );
    EXPECT_EQ( json::toText(Element::makeString("x")).stdStr(), "" );
    EXPECT_EQ( json::toText(Element()).stdStr(), "" );
}


TEST( JsonWriter, KeysInByteOrderAndKeptAsRead )
{
    Element obj = Element::makeObject();
    // Bytes have to compare as unsigned: 'B' is 0x42, 'a' 0x61 and the last key starts with 0xc3.
    // Compared as signed char, 0xc3 would be negative and sort first.
    for ( const char* key : { "aa", "\xc3\xa9", "a", "B" } )
	obj[key] = Element( true );
    EXPECT_EQ( json::toText(obj).stdStr(),
	       "{\"B\":true,\"a\":true,\"aa\":true,\"\xc3\xa9\":true}" );

    // Keys hold their escapes as written; what would break the text is
    // escaped when written
    const struct { const char* key; const char* written; } cases[] = {
	{ "a\\\"b", "a\\\"b" },
	{ "\\u00e9\\n", "\\u00e9\\n" },
	{ "say \"hi\"", "say \\\"hi\\\"" },
	{ "C:\\x", "C:\\\\x" },
	{ "end\\", "end\\\\" },
	{ "line\nbreak", "line\\nbreak" },
    };
    for ( const auto& cs : cases )
    {
	Element one = Element::makeObject();
	one[cs.key] = Element::makeInt( 1 );
	const std::string txt = json::toText( one ).stdStr();
	EXPECT_EQ( txt, std::string("{\"") + cs.written + "\":1}" );
	// The key read back is the written form and not the original, so "say "hi"" is found with its
	// backslashes. Writing it again must not escape a second time, which the last check covers.
	// The kind is asserted first because hasKey() throws on anything but an object.
	const Element back = json::parseText( txt );
	ASSERT_EQ( back.mValueType, json::ObjectVal ) << txt;
	EXPECT_TRUE( back.hasKey(cs.written) ) << txt;
	EXPECT_EQ( json::toText(back).stdStr(), txt );
    }
}


TEST( JsonWriter, NumberTextIgnoresTheLocale )
{
    struct CommaPoint : std::numpunct<char>
    {
	char do_decimal_point() const override { return ','; }
    };
    // The new locale takes ownership of the facet and deletes it with its last reference, so there
    // is no delete here.
    const std::locale oldcpp = std::locale::global(
			std::locale(std::locale::classic(),new CommaPoint) );
    // Called with a null name, setlocale() only reports the current one. The text is copied
    // because a later call can overwrite the returned buffer.
    const std::string oldc = std::setlocale( LC_NUMERIC, nullptr );
    bool cset = false;
    // None of these locales has to be installed. If none is, only the C++ locale differs during
    // the test, and the recorded property tells so.
    for ( const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8" } )
	if ( std::setlocale(LC_NUMERIC,name) )
	    { cset = true; break; }

    Element arr = json::parseText( "[1.5, 0.25e1]" );
    const std::string txt = json::toText( arr ).stdStr();
    // Both locales are process-wide and shared by the tests that follow, so they are put back
    // before the checks.
    std::setlocale( LC_NUMERIC, oldc.c_str() );
    std::locale::global( oldcpp );

    EXPECT_EQ( txt, "[1.500000,2.500000]" );
    RecordProperty( "c_locale_changed", cset ? "yes" : "no" );
}


TEST( JsonOracle, ReaderAgreesWithPythonJson )
{
    std::string out, err;
    ASSERT_TRUE( oracle::run({"dump","20240501","3000"},"",out,err) ) << err;
    const auto lns = oracle::lines( out );
    // Each of the 3000 cases takes two lines: "T " with the text in hex and "E " with the expected
    // canonical form. Hex keeps line breaks inside a text from splitting its line, and an empty
    // text still gives a non-empty "T " line, so the pairs stay aligned.
    ASSERT_EQ( lns.size(), 6000u );
    int nrbad = 0;
    for ( size_t idx=0; idx+1<lns.size(); idx+=2 )
    {
	ASSERT_EQ( lns[idx].substr(0,2), "T " );
	ASSERT_EQ( lns[idx+1].substr(0,2), "E " );
	const std::string txt = oracle::fromHex( lns[idx].substr(2) );
	const std::string got = canonOf( txt );
	// The counter moves only on a mismatch, as && skips it otherwise. All mismatches are counted,
	// but only the first five are printed.
	if ( got != lns[idx+1].substr(2) && nrbad++ < 5 )
	    ADD_FAILURE() << txt << "\n got " << got
			  << "\n want " << lns[idx+1].substr(2);
    }
    EXPECT_EQ( nrbad, 0 );
}


TEST( JsonOracle, WriterAgreesWithPythonJson )
{
    // Not clean on purpose: Python keeps nulls in arrays and blanks at string ends, so these can
    // be checked here but not with our own reader.
    ValueMaker maker( 11, false );
    std::vector<Element> values;
    std::string input;
    for ( int idx=0; idx<3000; idx++ )
    {
	values.push_back( maker.top() );
	input += oracle::toHex( json::toText(values.back()).stdStr() ) + "\n";
    }

    std::string out, err;
    ASSERT_TRUE( oracle::run({"load"},input,out,err) ) << err;
    const auto lns = oracle::lines( out );
    ASSERT_EQ( lns.size(), values.size() );
    int nrbad = 0;
    for ( size_t idx=0; idx<values.size(); idx++ )
    {
	// Taken from the element and not from its text, so an error in the writer cannot hide in both
	// sides. Keys made by ValueMaker hold no backslash, so the key as held equals the key Python
	// decodes. Non-finite numbers are "n" here and null in the text, which match.
	const std::string want = "C " + canon( values[idx] );
	if ( lns[idx] != want && nrbad++ < 5 )
	    ADD_FAILURE() << json::toText(values[idx]).stdStr() << "\n python "
			  << lns[idx] << "\n want   " << want;
    }
    EXPECT_EQ( nrbad, 0 );
}


TEST( JsonOracle, FloatsReadBackByPython )
{
    std::mt19937 rng( 5 );
    Element arr = Element::makeArray();
    // Among these are the largest and the smallest positive float, and 16777217, which is 2^24+1
    // and rounds to 16777216 when stored as a float.
    std::vector<float> floats = { 0.1f, 1e-7f, 3.4028235e38f, 1.4e-45f,
				  -0.f, 16777217.f, 0.3f };
    while ( floats.size() < 2000 )
    {
	const uint32_t bits = rng();
	float val;
	std::memcpy( &val, &bits, sizeof(val) );
	if ( std::isfinite(val) )
	    floats.push_back( val );
    }
    for ( const float val : floats )
	arr.mElements.push_back( Element::makeFloat(val) );

    std::string out, err;
    ASSERT_TRUE( oracle::run({"load"},oracle::toHex(json::toText(arr).stdStr())+"\n",
			     out,err) ) << err;
    ASSERT_EQ( out.substr(0,2), "C " ) << out;
    // "a<count>:" then one "d<16 hex>;" per value
    const std::string head = "C a" + std::to_string(floats.size()) + ":";
    ASSERT_EQ( out.substr(0,head.size()), head );
    size_t pos = head.size();
    for ( const float val : floats )
    {
	// The fixed step of 18 characters holds only while each value comes back as a double. A whole
	// number written without a decimal point would be read as an integer and stop the test here.
	ASSERT_EQ( out[pos], 'd' );
	const uint64_t bits = std::stoull( out.substr(pos+1,16), nullptr, 16 );
	double back;
	std::memcpy( &back, &bits, sizeof(back) );
	// Compared after narrowing, because the text only has to identify the float: 0.1f is written
	// as 0.100000, which reads as the double 0.1 and not as the exact value of 0.1f, yet narrows
	// to 0.1f again.
	EXPECT_EQ( float(back), val ) << val;
	pos += 18;
    }
}


TEST( JsonRoundTrip, OwnReaderGivesBackWhatWasWritten )
{
    // Clean values only, since the reader would change the others by design.
    ValueMaker maker( 3, true );
    for ( int idx=0; idx<3000; idx++ )
    {
	const Element val = maker.top();
	const std::string txt = json::toText( val ).stdStr();
	const Element back = json::parseText( txt );
	// The first check tells that the value survives, the second that writing it again gives the
	// same text.
	ASSERT_EQ( canon(back), canon(val) ) << txt;
	ASSERT_EQ( json::toText(back).stdStr(), txt );
    }
}


TEST( JsonReader, KeysThatWouldNotSurviveWritingAreRefused )
{
    // Keys are kept as written; the writer escapes control bytes, so such a
    // key would come back as another key
    EXPECT_EQ( json::parseText("{\"a\x01\":1}").mValueType, json::NullVal );
    EXPECT_EQ( json::parseText("{\"a\nb\":1}").mValueType, json::NullVal );
    // The rule is for keys only: a raw tab inside a string value is accepted.
    EXPECT_EQ( json::parseText("{\"a\":\"x\ty\"}").mValueType, json::ObjectVal );
    // Likewise an unknown escape; the known ones stay as written
    EXPECT_EQ( json::parseText("{\"b\\@\":1}").mValueType, json::NullVal );
    EXPECT_EQ( json::parseText("{\"b\\u12\":1}").mValueType, json::NullVal );
    const json::Element ok = json::parseText( "{\"q\\\"\\u00e9\":1}" );
    // Stops the test if the text was refused, as begin() of an empty map must not be dereferenced.
    ASSERT_EQ( ok.mValueType, json::ObjectVal );
    EXPECT_EQ( ok.mMembers.begin()->first, "q\\\"\\u00e9" );
    EXPECT_EQ( json::toText(ok), "{\"q\\\"\\u00e9\":1}" );
}
