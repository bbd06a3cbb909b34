/*
 * Connects the help system to web pages and finds icon and Python interpreter paths. On loading,
 * the plug-in registers a factory function; that function later builds a provider from the base
 * location in force and the table of page links. The base location is shared state behind a mutex.
 */
#include "uidaxhelp.h"

#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "odplugin.h"
#include "pythonaccess.h"

#include <mutex>

namespace
{

// Page paths relative to the base location: a folder per plug-in, one
// shared page for the horizon and polygon tools, one single page.
const char* const sHelpKeyLinks[][2] =
{
    { "avo",		"avo/" },
    { "cascade",	"cascade/" },
    { "deh",		"orvtools/#deh" },
    { "efd",		"efd/" },
    { "ext",		"ext/" },
    { "fpl",		"orvtools/#fpl" },
    { "geopkg",		"geopkg/" },
    { "geotiff",	"geotiff/" },
    { "grad",		"gradient.html" },
    { "ltf",		"ltf/" },
    { "mistie",		"mistie/" },
    { "mlv",		"mlv/" },
    { "pconz",		"orvtools/#pconz" },
    { "pcvx",		"orvtools/#pcvx" },
    { "surfmesh",	"surfmesh/" },
    { "tilt",		"tilt/" },
    { nullptr,		nullptr }
};

std::mutex& urlLock()
{ static std::mutex lock; return lock; }

// Hold urlLock() while using the returned reference; the function itself does not lock.
BufferString& urlSetting()
{ static BufferString url; return url; }

// Keeps icon lookups inside the icon folders: an empty name, a path separator or ".." is refused,
// so "../a.png" gives no path.
bool isPlainFileName( const char* nm )
{
    const BufferString name( nm );
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\')
	&& !name.contains("..");
}

} // namespace


DaxHelpProvider::DaxHelpProvider( const char* baseurl, const char* keyfile )
    : SimpleHelpProvider(baseurl,keyfile)
{}


DaxHelpProvider::~DaxHelpProvider()
{}


HelpProvider* createDaxHelpProvider()
{
    const BufferString base = uiDaxHelp::docBaseUrl();
    DaxHelpProvider* prov = new DaxHelpProvider( base.buf(), nullptr );
    // The null key ends the loop, so new links belong before that last row.
    for ( int idx=0; sHelpKeyLinks[idx][0]; idx++ )
	prov->addKeyLink( sHelpKeyLinks[idx][0], sHelpKeyLinks[idx][1] );
    return prov;
}


const char* const (*uiDaxHelp::helpKeyLinks())[2]
{
    return sHelpKeyLinks;
}


BufferString uiDaxHelp::docBaseUrl()
{
    BufferString url;
    {
	std::lock_guard<std::mutex> lock( urlLock() );
	// Copied under the lock, so the environment lookup and trimming below run without holding it.
	url = urlSetting();
    }
    if ( url.isEmpty() )
	url = GetEnvVar( sKeyDocUrlEnv() );
    url.trimBlanks();
    // Checked after trimming, so a value of blanks alone also falls back to the default.
    if ( url.isEmpty() )
	url = sDefDocUrl();
    // Page paths are relative: without the slash, "docs" and "avo/" would join as "docsavo/".
    if ( !url.endsWith("/") )
	url.add( '/' );
    return url;
}


void uiDaxHelp::setDocBaseUrl( const char* url )
{
    std::lock_guard<std::mutex> lock( urlLock() );
    // A provider takes its base when it is created, so one that already exists keeps the old
    // location. An empty value returns the choice to the environment variable or the default.
    urlSetting() = url;
}


BufferString uiDaxHelp::GetIconFileName( const char* icnm, bool usrfirst )
{
    if ( !isPlainFileName(icnm) )
	return BufferString();

    if ( usrfirst )
    {
	// Unset or empty: no candidate, not one relative to the working folder
	const BufferString usrdir = GetEnvVar( "OD_USER_PLUGIN_DIR" );
	if ( !usrdir.isEmpty() )
	{
	    const FilePath usrfp( usrdir.buf(), "data", "icons.Default", icnm );
	    // A file missing here is no failure; the search goes on in the software folder.
	    if ( File::exists(usrfp.fullPath().buf()) )
		return usrfp.fullPath();
	}
    }

    const FilePath swfp( GetSoftwareDir().buf(), "data", "icons.Default",
			 icnm );
    const BufferString swpath = swfp.fullPath();
    ErrMsg( swpath );
    return File::exists(swpath.buf()) ? swpath : BufferString();
}


FilePath uiDaxHelp::GetPythonInterpPath()
{
    FilePath env;
    if ( !OD::PythA().GetPythonEnvPath(env) )
	return FilePath();
    return OD::PythonAccess::interpreterOf( env );
}


mDefODPluginInfo(uiDaxHelp)
{
    static PluginInfo info = mOrvPluginInfo( "uiDaxHelp plugin",
		"Help provider for the OrvPlugin's collection." );
    return &info;
}


mDefODInitPlugin(uiDaxHelp)
{
    HelpProvider::Factory& fact = HelpProvider::factory();
    // If the key is already registered, its entry is updated in place, so loading again does not
    // add a second provider.
    const int idx = fact.indexOf( uiDaxHelp::sProviderKey() );
    if ( idx < 0 )
	fact.addCreator( createDaxHelpProvider, uiDaxHelp::sProviderKey(), "" );
    else
    {
	fact.setNames( idx, uiDaxHelp::sProviderKey(), "" );
	fact.setCreator( idx, createDaxHelpProvider );
    }
    return nullptr;
}
