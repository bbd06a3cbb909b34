/*
 * Percent-codes parameter texts and builds what a script is started with. makeInvocation keeps two
 * forms apart: argv_ holds the interpreter as given, while cmdline_ shows what getInterpArgs and
 * the quoting make of it.
 */
#include "scriptprotocol.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ScriptProtocol
{

namespace
{

// Fixed ASCII ranges, unlike isalnum, do not depend on the locale.
bool isPlain( unsigned char ch )
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')
	|| (ch >= '0' && ch <= '9');
}


int hexDigit( char ch )
{
    if ( ch >= '0' && ch <= '9' ) return ch - '0';
    if ( ch >= 'a' && ch <= 'f' ) return ch - 'a' + 10;
    if ( ch >= 'A' && ch <= 'F' ) return ch - 'A' + 10;
    return 0;
}

} // namespace


std::vector<std::string> toStdArgs( const StringList& args )
{
    std::vector<std::string> res;
    for ( const auto& arg : args )
	res.push_back( arg.stdStr() );
    return res;
}


String percentEncode( const String& txt )
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve( txt.stdStr().size()*3 );
    for ( const char ch : txt.stdStr() )
    {
	// Unsigned, because a negative char would index outside hex; byte 0xE9 gives "%E9".
	const unsigned char uch = (unsigned char)ch;
	if ( isPlain(uch) )
	    out += ch;
	else
	{
	    out += '%';
	    out += hex[uch >> 4];
	    out += hex[uch & 0xF];
	}
    }
    return out;
}


String percentDecode( const String& bstxt )
{
    const std::string& txt = bstxt.stdStr();
    std::string out;
    out.reserve( txt.size() );
    for ( size_t idx=0; idx<txt.size(); idx++ )
    {
	// Needs two characters after the percent sign, so "%41" gives 'A' (4*16+1) but a final "%4" is
	// copied as it stands.
	if ( txt[idx] == '%' && idx+2 < txt.size() )
	{
	    out += char( hexDigit(txt[idx+1])*16 + hexDigit(txt[idx+2]) );
	    idx += 2;
	}
	else
	    out += txt[idx];
    }
    return out;
}


StringList getInterpArgs( const String& bsinterp )
{
    const std::string& interp = bsinterp.stdStr();
    if ( interp.empty() )
	return StringList();
    const StringList alone( 1, bsinterp );
    if ( interp.find("python") == std::string::npos )
	return alone;

    const fs::path exe( interp );
    const fs::path exedir = exe.parent_path();
    const String exename = exe.filename().string();
    if ( interp.find("envs") != std::string::npos )
    {
	// C:/conda/envs/py3/python.exe gives C:/conda/Scripts/activate.bat and py3. With a bin folder
	// in between, the parent is not envs and the interpreter stands alone.
	const fs::path envsdir = exedir.parent_path();
	if ( envsdir.filename() != "envs" )
	    return alone;
	const fs::path activate = envsdir.parent_path() / "Scripts"
						       / "activate.bat";
	return { activate.string(), exedir.filename().string(), "^&",
		 exename };
    }

    // With the error code exists() does not throw; a failed lookup counts as no conda root.
    std::error_code ec;
    if ( !fs::exists(exedir / "envs",ec) )
	return alone;
    const fs::path activate = exedir / "Scripts" / "activate.bat";
    return { activate.string(), "base", "^&", exename };
}


String quoteArg( const String& bsarg )
{
    const std::string& arg = bsarg.stdStr();
    const bool quoted = arg.size() >= 2 && arg.front() == '"'
					&& arg.back() == '"';
    // An argument already in quotes keeps them and gets no second pair.
    if ( quoted || arg.find(' ') == std::string::npos )
	return bsarg;
    return String( std::string("\"").append( arg ).append( "\"" ) );
}


String joinCommandLine( const StringList& args )
{
    std::string out;
    for ( const auto& arg : args )
    {
	if ( !out.empty() )
	    out += ' ';
	out += quoteArg( arg ).stdStr();
    }
    return String( out );
}


Invocation makeInvocation( const String& interp, const String& script,
			   const StringList& modeargs )
{
    Invocation inv;
    if ( !interp.isEmpty() )
	inv.argv_.push_back( interp );
    inv.argv_.push_back( script );
    inv.argv_.insert( inv.argv_.end(), modeargs.begin(), modeargs.end() );

    // Only the shown form gets the activation; argv_ is complete already.
    StringList shown = getInterpArgs( interp );
    shown.push_back( script );
    shown.insert( shown.end(), modeargs.begin(), modeargs.end() );
    inv.cmdline_ = joinCommandLine( shown );
    return inv;
}

} // namespace ScriptProtocol
