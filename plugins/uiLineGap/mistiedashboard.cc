/*
 * Turns a set of misties into one HTML page with a table, histograms and a 3D crossplot, drawn in
 * the browser by script libraries loaded from a configurable base. The fixed part comes first and
 * leaves the body open; the data part then defines the labels and misties arrays and closes the
 * page. The fixed script may run ahead of the data because it draws only once the whole document
 * is ready. Column positions are a contract between the two parts: the script addresses the
 * columns by number. The base is shared by all callers and guarded by a mutex.
 */
#include "mistiedashboard.h"

#include "mistiecorrectiondata.h"
#include "mistiedata.h"

#include "envvars.h"
#include "file.h"
#include "numtext.h"
#include "privatefile.h"

#include <cmath>
#include <mutex>

namespace
{

// A static inside a function is made at its first use, so the lock and the setting also work when
// called during the start-up of other static objects.
std::mutex& baseLock()
{ static std::mutex lock; return lock; }

// Hands out a reference to shared state: hold baseLock for as long as it is used.
BufferString& baseSetting()
{ static BufferString base; return base; }

// Library paths start with their host name, so the scheme alone makes a full address. Nothing is
// inserted between base and path, hence a base that names a folder has to end in a slash.
const char* sDefCdnBase = "https://";

// The pinned libraries: address below the base and integrity hash.
// loaded_: what the page finds once a script library has run.
struct Library { const char* path_; const char* sri_; const char* loaded_; };
// The hash belongs to the exact bytes of this release: change the path and the hash together, or
// the browser refuses the file. Style sheets have no loaded_ test, so they must stay out of the
// script loops in templatePart, which append that text to a string.
const Library sNvd3Css = { "cdnjs.cloudflare.com/ajax/libs/nvd3/1.8.6/nv.d3.css",
    "sha384-ENmgqzvIT7sGLK65hXZJWQd1lm8bV4yk2inZGa39B2AZuo1pJnR3D9Tk0SEEpm63",
    nullptr };
const Library sDataTablesCss = {
    "cdn.datatables.net/1.10.19/css/jquery.dataTables.css",
    "sha384-5rs3TW6PwsY2h9BRKCseqTmaZHfkyWwUGke+nrhvuUR/4EQ5+uTafb4Qr1j7sZXt",
    nullptr };
const Library sJQuery = { "code.jquery.com/jquery-3.4.1.min.js",
    "sha384-vk5WoKIaW/vJyUAd9n/wmopsmNhiy+L2Z+SBxGYnUkunIxVxAv/UtMOhba/xskxh",
    "window.jQuery" };
const Library sPlotly = { "cdn.plot.ly/plotly-1.58.5.min.js",
    "sha384-W7FXNbEY44RgDK8MunBe4gETSKi3Qo2bJAXX3PH8v5l3hdabFb9dbCIn3X69OFjX",
    "window.Plotly" };
// The jQuery test comes first so that a page without jQuery gets false here instead of a script
// error.
const Library sDataTables = {
    "cdn.datatables.net/1.10.19/js/jquery.dataTables.js",
    "sha384-d1rmUC0amcV9pIaVp7i0mec8ZkwVaW4/kj9Hu6yRjHu8/HzSn0E2VoUrDdDJjylG",
    "window.jQuery && jQuery.fn.dataTable" };

// For the base inside an attribute value.
std::string attrEscaped( const char* s )
{
    // Each input character is looked at once, so the ampersand of a replacement is not escaped
    // again. Null gives an empty string.
    std::string res;
    for ( ; s && *s; s++ )
    {
	switch ( *s )
	{
	    case '&': res += "&amp;"; break;
	    case '"': res += "&quot;"; break;
	    case '<': res += "&lt;"; break;
	    case '>': res += "&gt;"; break;
	    default: res += *s;
	}
    }
    return res;
}

// The text starts inside a quoted attribute that the caller has opened, closes it, and leaves the
// closing bracket of the tag to the caller. The base must have been through attrEscaped already.
// The crossorigin attribute is needed because browsers check the hash of a file from another host
// only if it is fetched that way.
std::string address( const std::string& base, const Library& lib )
{
    return base + lib.path_ + "\" integrity=\"" + lib.sri_
	 + "\" crossorigin=\"anonymous\"";
}

// The page's own script: reads labels and misties, which the data part
// defines, and libraryLoaded, one test per library script in the order of
// their elements. Names go in as text: DataTables renders them as text and
// Plotly gets them HTML-escaped.
const char* sInlineScript =
"function arrayColumn(arr, n) {\n"
"  return arr.map(function(row) { return row[n]; });\n"
"}\n"
"function escapeHtml(s) {\n"
"  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;')\n"
"    .replace(/>/g, '&gt;').replace(/\"/g, '&quot;').replace(/'/g, '&#39;');\n"
"}\n"
"// Without its libraries (no internet, no local copy) the page says so.\n"
"function missingLibraries() {\n"
"  var res = [];\n"
"  var scripts = document.querySelectorAll('script[src]');\n"
"  for (var i = 0; i < scripts.length; i++)\n"
"    if (!libraryLoaded[i]()) res.push(scripts[i].getAttribute('src'));\n"
"  return res;\n"
"}\n"
"function showMissing(addresses) {\n"
"  var list = document.getElementById('mistie_offline_addresses');\n"
"  addresses.forEach(function(a) {\n"
"    var item = document.createElement('li');\n"
"    item.textContent = a;\n"
"    list.appendChild(item);\n"
"  });\n"
"  document.getElementById('mistie_offline').hidden = false;\n"
"  ['mistie_histograms', 'mistie_crossplot'].forEach(function(id) {\n"
"    document.getElementById(id).style.display = 'none'; });\n"
"}\n"
"// Rounded to zero, a small negative number would show as -0.00.\n"
"function withoutNegativeZero(v) {\n"
"  return typeof v === 'number' && Number(v.toFixed(2)) === 0 ? 0 : v;\n"
"}\n"
"function drawPage() {\n"
"  var withcor = labels.length > 10;\n"
"  var columns = labels.map(function(l) { return { title: escapeHtml(l) }; });\n"
"  var numcols = [];\n"
"  for (var i = 4; i <= (withcor ? 12 : 9); i++) numcols.push(i);\n"
"  var names = misties.map(function(row) {\n"
"    return escapeHtml(row[0] + '/' + row[2]); });\n"
"  var number = $.fn.dataTable.render.number('', '.', 2);\n"
"  $('#mistie_table').DataTable({\n"
"    data: misties,\n"
"    columns: columns,\n"
"    dom: 'lfr<\"mistie_scroll\"t>ip',\n"
"    columnDefs: [\n"
"      { targets: [0, 2], render: $.fn.dataTable.render.text() },\n"
"      { targets: numcols, className: 'dt-body-right',\n"
"        render: { display: function(d) {\n"
"          return number.display(withoutNegativeZero(d)); } } }\n"
"    ]\n"
"  });\n"
"  var config = { responsive: true };\n"
"  function histogram(div, col, binsize) {\n"
"    var traces = [{ x: arrayColumn(misties, col), type: 'histogram',\n"
"      name: 'Before Correction', autobinx: false, xbins: { size: binsize },\n"
"      opacity: 0.5 }];\n"
"    if (withcor)\n"
"      traces.push({ x: arrayColumn(misties, col + 4), type: 'histogram',\n"
"        name: 'After Correction', autobinx: false, xbins: { size: binsize },\n"
"        opacity: 0.5 });\n"
"    Plotly.newPlot(div, traces, { barmode: 'overlay', showlegend: true,\n"
"      xaxis: { title: { text: escapeHtml(labels[col]) } },\n"
"      yaxis: { title: { text: 'Count' } },\n"
"      legend: { x: 0.5, y: 1.2 } }, config);\n"
"  }\n"
"  histogram('zmistie', 6, 1.0);\n"
"  histogram('phasemistie', 7, 10.0);\n"
"  histogram('ampmistie', 8, 0.1);\n"
"  function scatter(name, first) {\n"
"    return { x: arrayColumn(misties, first),\n"
"      y: arrayColumn(misties, first + 1), z: arrayColumn(misties, first + 2),\n"
"      text: names, name: name, mode: 'markers', marker: { size: 4 },\n"
"      type: 'scatter3d', hoverinfo: 'text' };\n"
"  }\n"
"  var xtraces = [scatter('Before Correction', 6)];\n"
"  if (withcor) xtraces.push(scatter('After Correction', 10));\n"
"  Plotly.newPlot('xplot', xtraces, {\n"
"    scene: { xaxis: { title: { text: escapeHtml(labels[6]) } },\n"
"             yaxis: { title: { text: escapeHtml(labels[7]) } },\n"
"             zaxis: { title: { text: escapeHtml(labels[8]) } } },\n"
"    margin: { l: 0, r: 0, b: 0, t: 0 }, showlegend: true,\n"
"    legend: { x: 0.5, y: 1.0 },\n"
"    // Without a top margin a flat tool bar would cover the legend.\n"
"    modebar: { orientation: 'v' } }, config);\n"
"}\n"
"var missing = missingLibraries();\n"
"if (missing.length)\n"
"  showMissing(missing);\n"
"else\n"
"  $(document).ready(drawPage);\n";

// Readable on a narrow screen: the table scrolls in its own box and the
// histograms wrap to one per row.
const char* sStyle =
"<style>\n"
"#mistie_offline { border: 2px solid #b00000; background: #fff0f0;\n"
"  padding: 0 1em; margin-bottom: 1em; overflow-wrap: anywhere; }\n"
".mistie_scroll { overflow-x: auto; clear: both; }\n"
"#mistie_histograms tr { display: flex; flex-wrap: wrap; }\n"
"#mistie_histograms td { flex: 1 1 340px; min-width: 0; }\n"
"</style>\n";

// Breaks are dropped and no space takes their place: "Amplitude\nScalar" becomes
// "AmplitudeScalar". Null gives an empty string.
std::string removeLineBreaks( const char* s )
{
    std::string res;
    for ( ; s && *s; s++ )
	if ( *s != '\n' && *s != '\r' )
	    res += *s;
    return res;
}

} // namespace


const char* MistieDashboard::sKeyCdnBaseEnv()
{ return "ORV_MISTIE_CDN_BASE"; }


BufferString MistieDashboard::cdnBase()
{
    {
	// The lock covers the test and the copy that is returned, so another thread cannot change the
	// text in between. The block ends before the environment is consulted, which needs no lock
	// here.
	std::lock_guard<std::mutex> lock( baseLock() );
	if ( !baseSetting().isEmpty() )
	    return baseSetting();
    }
    // Reached only when no base has been set by the program, so a set value wins over the
    // environment and the environment over the default.
    const BufferString env = GetEnvVar( sKeyCdnBaseEnv() );
    return env.isEmpty() ? BufferString( sDefCdnBase ) : env;
}


void MistieDashboard::setCdnBase( const char* base )
{
    // Setting an empty base brings back the environment variable or the default, since cdnBase
    // takes empty as not set. Pages already written keep their old addresses.
    std::lock_guard<std::mutex> lock( baseLock() );
    baseSetting() = base;
}


// Gives a quoted literal that is valid both as JSON and inside a script element. Angle brackets
// and ampersands are written as escapes, so a line name holding a closing script tag cannot end
// the element. Bytes from 0x80 up pass unchanged apart from the two separators below, which keeps
// UTF-8 names intact. Null gives an empty literal.
std::string MistieDashboard::jsonString( const char* s )
{
    static const char* hex = "0123456789abcdef";
    std::string res( "\"" );
    // Unsigned, because with a signed char the bytes of accented letters would be negative, pass
    // for control characters and index hex out of range.
    const unsigned char* p = reinterpret_cast<const unsigned char*>( s );
    for ( ; p && *p; p++ )
    {
	const unsigned char c = *p;
	// U+2028 and U+2029 end a line in older script parsers.
	if ( c == 0xe2 && p[1] == 0x80 && (p[2] == 0xa8 || p[2] == 0xa9) )
	{
	    // Three bytes become one escape: the two skipped here plus the one the loop steps over. A
	    // text that ends early is not overrun, as the terminator fails the comparison before a
	    // later byte is read.
	    res += p[2] == 0xa8 ? "\\u2028" : "\\u2029";
	    p += 2;
	    continue;
	}
	switch ( c )
	{
	    case '"':	res += "\\\""; break;
	    case '\\':	res += "\\\\"; break;
	    case '\n':	res += "\\n"; break;
	    case '\r':	res += "\\r"; break;
	    case '\t':	res += "\\t"; break;
	    default:
		if ( c < 0x20 || c == '<' || c == '>' || c == '&' )
		{
		    res += "\\u00";
		    res += hex[c >> 4];
		    res += hex[c & 15];
		}
		else
		    res += char(c);
	}
    }
    res += '"';
    return res;
}


// NaN and infinity do not exist in JSON, and OpendTect's undefined value is 1e30; all of them
// become null. The test is on the absolute value, so large negative numbers go the same way.
std::string MistieDashboard::jsonNumber( double v )
{
    if ( !std::isfinite(v) || std::fabs(v) >= 1e30 )
	return "null";
    if ( v == 0 )
	return "0";	// also -0, which the page would print as such
    return OD::numText( v );
}


// A separate overload keeps a float from being widened before it is turned into text: as a double,
// 0.1f is 0.10000000149 and would bring meaningless digits into the page.
std::string MistieDashboard::jsonNumber( float v )
{
    if ( !std::isfinite(v) || std::fabs(v) >= 1e30f )
	return "null";
    if ( v == 0 )
	return "0";	// also -0, which the page would print as such
    return OD::numText( v );
}


// Integers have an undefined value of their own, so the 1e30 test does not apply, and there is no
// negative zero to catch.
std::string MistieDashboard::jsonNumber( int v )
{
    return mIsUdf(v) ? std::string( "null" ) : OD::numText( v );
}


// Holds everything that does not depend on the ties. The result is not a complete document: body
// and html stay open until dataPart closes them.
std::string MistieDashboard::templatePart()
{
    // Escaped once here for all five library addresses below.
    const std::string base = attrEscaped( cdnBase().buf() );
    std::string res =
	"\n<!DOCTYPE html>\n"
	"<html lang=\"en\">\n"
	"<head>\n"
	"<meta charset=\"utf-8\">\n"
	"<meta name=\"viewport\" content=\"width=device-width, "
	"initial-scale=1\">\n"
	"<title>Mistie Dashboard</title>\n";
    res += "<link rel=\"stylesheet\" href=\"" + address(base,sNvd3Css) + ">\n";
    res += "<link rel=\"stylesheet\" href=\"" + address(base,sDataTablesCss)
	 + ">\n";
    // Placed after the library style sheets, so that these rules win where both are equally
    // specific.
    res += sStyle;
    res +=
	"</head>\n"
	"<body>\n"
	"<h1>MISTIE REPORT</h1>\n"
	"<div id=\"mistie_offline\" role=\"alert\" hidden>\n"
	"<p>The table and the charts of this page cannot be shown: their "
	"libraries could not be loaded from</p>\n"
	"<ul id=\"mistie_offline_addresses\"></ul>\n"
	"<p>Without internet access, keep a copy of these files on this "
	"network and set the environment variable ";
    // Taken from the function that cdnBase also uses, so the advice on the page names the variable
    // that is really read.
    res += sKeyCdnBaseEnv();
    res += " to the folder or address that holds it (in the same layout, "
	"for example file:///opt/mistie_libs/ holding "
	"code.jquery.com/jquery-3.4.1.min.js and the others), then write the "
	"dashboard again.</p>\n"
	"</div>\n"
	"<table id=\"mistie_table\" class=\"display\" width=\"100%\"></table>\n"
	"<br>\n"
	"<table id=\"mistie_histograms\" "
	"style=\"width:100%; border:2px solid black\">\n"
	"<caption>MISTIE HISTOGRAMS</caption>\n"
	"<tr>\n"
	"<td style=\"width:30%\"><div id=\"zmistie\"></div></td>\n"
	"<td style=\"width:30%\"><div id=\"phasemistie\"></div></td>\n"
	"<td style=\"width:30%\"><div id=\"ampmistie\"></div></td>\n"
	"</tr>\n"
	"</table>\n"
	"<br>\n"
	"<table id=\"mistie_crossplot\" "
	"style=\"width:100%; height:800px; border:2px solid black\">\n"
	"<caption>MISTIE CROSSPLOT</caption>\n"
	"<tr><td><div id=\"xplot\" style=\"width:100%; height:800px\"></div>"
	"</td></tr>\n"
	"</table>\n";
    // Order matters: DataTables is a jQuery plug-in and needs jQuery to have run. Without async or
    // defer the browser runs the scripts one after another, so each has loaded or failed before
    // the inline script tests for it.
    for ( const Library* lib : { &sJQuery, &sPlotly, &sDataTables } )
	res += "<script src=\"" + address(base,*lib) + "></script>\n";
    res += "<script>\nvar libraryLoaded = [";
    // Must list the same libraries in the same order as the loop above, since the page pairs test
    // number i with the i-th script element that has an address. A library added to one loop only
    // would shift the pairs.
    for ( const Library* lib : { &sJQuery, &sPlotly, &sDataTables } )
    {
	res += lib == &sJQuery ? "\n" : ",\n";
	// For Plotly this writes function() { return !!(window.Plotly); }, where the double negation
	// turns the library object or undefined into true or false.
	res += std::string( "  function() { return !!(" ) + lib->loaded_
	     + "); }";
    }
    res += " ];\n";
    // Has to follow the libraryLoaded array, because the last statements of this script call those
    // tests immediately.
    res += sInlineScript;
    res += "</script>\n";
    return res;
}


std::string MistieDashboard::dataPart( const Input& inp )
{
    const MistieData& ties = inp.ties_;
    // Decides between 10 and 13 columns. The page is not told separately: its script takes more
    // than 10 labels to mean that residuals are present, so labels and rows must both follow this
    // flag.
    const bool withcor = inp.cor_.size() > 0;
    // A named variable, because the labels array keeps a pointer into its buffer until the loop is
    // done.
    const BufferString zlabel( "Z Mistie\n", inp.zunit_ );
    const char* labels[] = { "LineA", "TrcA", "LineB", "TrcB", "X", "Y",
	zlabel.buf(), "Phase\nRotation (deg)", "Amplitude\nScalar",
	"Quality" };
    std::string res( "<script>\n" );
    res += "var labels = [ ";
    for ( int idx=0; idx<10; idx++ )
    {
	if ( idx ) res += " , ";
	res += jsonString( removeLineBreaks(labels[idx]).c_str() );
    }
    if ( withcor )
	res += " , \"Res Z\", \"Res Phase\", \"Res Amp\" ";
    res += "];\n";

    res += "var misties = [ \n";
    for ( int idx=0; idx<ties.size(); idx++ )
    {
	const float quality = ties.getQuality( idx );
	// An undefined minimum switches the filter off. With a minimum of 0.5 a tie of quality 0.4 is
	// left out and one of exactly 0.5 stays. A tie with undefined quality also stays, since 1e30
	// is not below the minimum, and shows null.
	if ( !mIsUdf(inp.minquality_) && quality < inp.minquality_ )
	    continue;
	const Coord pos = ties.getPos( idx );
	// Values are written in the order of the labels, and the script relies on their positions: Z,
	// phase and amplitude misties are columns 6, 7 and 8.
	res += "[ " + jsonString( ties.lineA(idx).buf() );
	res += " , " + jsonNumber( ties.trcA(idx) );
	res += ", " + jsonString( ties.lineB(idx).buf() );
	res += ", " + jsonNumber( ties.trcB(idx) );
	// Coordinates are listed as double and the misties below as float, so each list picks the
	// matching jsonNumber overload.
	for ( const double v : { pos.x, pos.y } )
	    res += ", " + jsonNumber( v );
	for ( const float v : { ties.getZMistie(idx), ties.getPhaseMistie(idx),
				ties.getAmpMistie(idx), quality } )
	    res += ", " + jsonNumber( v );
	// The residuals land in columns 10 to 12, which is 4 past their uncorrected counterparts; the
	// histograms find them with col + 4.
	if ( withcor )
	    for ( const float v : { ties.getZMistieWith(inp.cor_,idx),
				    ties.getPhaseMistieWith(inp.cor_,idx),
				    ties.getAmpMistieWith(inp.cor_,idx) } )
		res += ", " + jsonNumber( v );
	// The comma after the last row adds no element in JavaScript. Without ties the array is simply
	// empty.
	res += "],\n";
    }
    res += "];\n</script>\n</body>\n</html>\n";
    return res;
}


std::string MistieDashboard::page( const Input& inp )
{
    // The order is fixed: the template opens the document and the data part closes it.
    return templatePart() + dataPart( inp );
}


bool MistieDashboard::write( const Input& inp, const char* fnm,
			     BufferString& errmsg )
{
    // The whole page is built in memory before the file is touched, and its length is passed along
    // explicitly.
    const std::string txt = page( inp );
    return File::writeAtomic( fnm, txt.data(), od_int64(txt.size()), errmsg );
}


bool MistieDashboard::writeTemp( const Input& inp, BufferString& fnm,
				 BufferString& errmsg )
{
    // Unlike write, which is told the file name, this hands fnm over to be filled in with the name
    // of the new file.
    return File::writeNewPrivateTemp( "mistie_dashboard", "html", page(inp),
				      fnm, errmsg );
}
