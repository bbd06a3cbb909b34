/*
 * Runs the Python reference script as a child process and converts values to and from the line
 * forms exchanged with it. One call of run() is one complete exchange: all input is sent and
 * closed, all output is read, and only then is the exit code looked at. Hex lets any bytes travel
 * on one line, and canon() gives values a text that can be compared as a string.
 */
#include "oracle.h"

#include "childprocess.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace oracle
{

bool run( const std::vector<std::string>& args, const std::string& input,
	  std::string& output, std::string& err )
{
    std::vector<std::string> argv = { ORV_PYTHON,
	std::string(ORV_SOURCE_DIR) + "/tests/oracles/script_json_oracle.py" };
    argv.insert( argv.end(), args.begin(), args.end() );

    ChildProcess cp;
    if ( !cp.start(argv,"",err) )
	return false;
    if ( !input.empty() && !cp.writeAll(input.data(),input.size()) )
	{ err = cp.errMsg(); return false; }
    // A script that reads its input to the end would wait forever without this.
    cp.closeInput();
    // Reading comes before waiting for the exit, because a child blocked on a full output pipe
    // cannot end.
    if ( !cp.readToEnd(output,size_t(256)<<20,300000) )
	{ err = cp.errMsg(); return false; }
    const int code = cp.waitForExit( 60000 );
    if ( code != 0 )
	{ err = "oracle exited with " + std::to_string(code); return false; }
    return true;
}


std::vector<std::string> lines( const std::string& txt )
{
    std::vector<std::string> res;
    std::istringstream strm( txt );
    std::string line;
    while ( std::getline(strm,line) )
	if ( !line.empty() )
	    res.push_back( line );
    return res;
}


std::string toHex( const std::string& bytes )
{
    static const char* hex = "0123456789abcdef";
    std::string res;
    for ( const char ch : bytes )
    {
	// Without the cast a signed char such as 0xc3 would give a negative index; with it the digits
	// are "c" and "3".
	res += hex[(unsigned char)ch >> 4];
	res += hex[(unsigned char)ch & 0xF];
    }
    return res;
}


std::string fromHex( const std::string& hex )
{
    std::string res;
    for ( size_t idx=0; idx+1<hex.size(); idx+=2 )
	res += char( std::stoi(hex.substr(idx,2),nullptr,16) );
    return res;
}


std::string canon( const json::Element& el )
{
    char buf[32];
    switch ( el.mValueType )
    {
	case json::BoolVal:	return el.mBoolValue ? "t" : "f";
	case json::IntVal:	return "i" + std::to_string(el.mIntValue) + ";";
	case json::FloatVal:
	case json::DoubleVal:
	{
	    const double val = el.mValueType == json::FloatVal
			     ? double(el.mFloatValue) : el.mDoubleValue;
	    // Only NaN differs from itself, and infinity minus infinity is NaN, so the second test
	    // catches the infinities.
	    if ( val != val || val - val != 0. )
		return "n";	// JSON has no non-finite numbers
	    unsigned long long bits;
	    std::memcpy( &bits, &val, sizeof(bits) );
	    std::snprintf( buf, sizeof(buf), "d%016llx;", bits );
	    return buf;
	}
	case json::StringVal:	return "s" + toHex(el.mStringValue.stdStr()) + ";";
	case json::ArrayVal:
	{
	    // The leading count replaces brackets: [1,[]] becomes "a2:i1;a0:".
	    std::string res = "a" + std::to_string(el.mElements.size()) + ":";
	    for ( const auto& item : el.mElements )
		res += canon( item );
	    return res;
	}
	case json::ObjectVal:
	{
	    std::string res = "o" + std::to_string(el.mMembers.size()) + ":";
	    for ( const auto& member : el.mMembers )
		res += "k" + toHex(member.first.stdStr()) + ";" + canon(member.second);
	    return res;
	}
	default:		return "n";
    }
}

} // namespace oracle
