// od_main: loads every plug-in and opens the main window on a survey.
//
//   od_main [--screenshot DIR] [--demo] [DATAROOT SURVEYDIR]
//
// Without a survey on the command line the environment's (ORV_DATA_ROOT,
// ORV_SURVEY) is used, else the demo survey is built in a private folder.
// --screenshot renders the main window and every registered window to PNG
// files in DIR, offscreen, tells what looks amiss in them, and exits.

#include "childprocess.h"
#include "demosurvey.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "plugins.h"
#include "progstart.h"
#include "uiattribdescseted.h"
#include "uiodmain.h"
#include "uiinteraction.h"
#include "uiscreenshots.h"
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static void usage()
{
    std::fprintf( stderr, "Usage: od_main [--screenshot DIR] [--demo] "
			  "[DATAROOT SURVEYDIR]\n" );
}

static bool openSurvey( const BufferString& dataroot, const BufferString& surv,
			bool demo )
{
    BufferString errmsg;
    if ( !demo && !dataroot.isEmpty() && !surv.isEmpty() )
    {
	if ( IOM().setSurvey(dataroot,surv,errmsg) ) return true;
	std::fprintf( stderr, "od_main: %s\n", errmsg.buf() );
	return false;
    }
    // The demo survey, made once per user and reused.
    const BufferString tmp = FilePath::getTempDir();
    if ( tmp.isEmpty() )
    {
	std::fprintf( stderr, "od_main: no private folder for the demo survey\n" );
	return false;
    }
    const BufferString root = FilePath( tmp.buf(), "od_main_demo" ).fullPath();
    const char* survnm = "Demo_Survey";
    const BufferString survfile = FilePath( root.buf(), survnm,
				SurveyInfo::sKeySurvFile() ).fullPath();
    if ( File::exists(survfile) && IOM().setSurvey(root,survnm,errmsg) )
	return true;
    std::printf( "od_main: building the demo survey in %s\n", root.buf() );
    if ( !File::isDirectory(root) && !File::createDir(root) )
    {
	std::fprintf( stderr, "od_main: cannot create %s\n", root.buf() );
	return false;
    }
    Synth::DemoSurvey ds;
    if ( !ds.build(root,survnm) )
    {
	std::fprintf( stderr, "od_main: %s\n", ds.errMsg().buf() );
	return false;
    }
    return true;
}

// The offscreen platform's notes on what it cannot do are no news.
static void msgHandler( QtMsgType t, const QMessageLogContext&, const QString& m )
{
    if ( t == QtDebugMsg || m.startsWith("This plugin does not support") )
	return;
    std::fprintf( stderr, "%s\n", m.toUtf8().constData() );
}

int main( int argc, char** argv )
{
    // What the plug-ins' child processes started, also in sessions of their
    // own, does not outlive the window. Not a subreaper: the browsers it
    // opens for the user stay.
    std::atexit( []() { ChildProcess::endAllDescendants(); } );
    BufferString shotdir, dataroot, surv;
    bool demo = false;
    for ( int i=1; i<argc; i++ )
    {
	if ( !std::strcmp(argv[i],"--screenshot") )
	{
	    if ( i+1 >= argc ) { usage(); return 1; }
	    shotdir = argv[++i];
	}
	else if ( !std::strcmp(argv[i],"--demo") )
	    demo = true;
	else if ( !std::strcmp(argv[i],"--help") || !std::strcmp(argv[i],"-h") )
	{ usage(); return 0; }
	else if ( dataroot.isEmpty() )
	    dataroot = argv[i];
	else if ( surv.isEmpty() )
	    surv = argv[i];
	else
	{ usage(); return 1; }
    }
    if ( !dataroot.isEmpty() && surv.isEmpty() )
    { usage(); return 1; }
    if ( dataroot.isEmpty() && !demo )
    {
	dataroot = GetEnvVar( "ORV_DATA_ROOT" );
	surv = GetEnvVar( "ORV_SURVEY" );
    }

    if ( !shotdir.isEmpty() && GetEnvVar("QT_QPA_PLATFORM").isEmpty() )
	SetEnvVar( "QT_QPA_PLATFORM", "offscreen" );
    OD::SetRunContext( OD::RunCtxt::UiProgCtxt );
    od_init_test_program( argc, argv );
    if ( !shotdir.isEmpty() )
	qInstallMessageHandler( msgHandler );
    QApplication app( argc, argv );

    if ( !openSurvey(dataroot,surv,demo) )
	return 1;

    uiODMain* mw = ODMainWin();
    // The host's attribute set editor in the Analysis menu.
    uiAttribDescSetEd::initMainWinMenu();
    PIM().loadAuto( false, true );
    PIM().loadAuto( true, true );
    int nrplugins = 0;
    for ( const auto& d : PIM().getData() )
	if ( d.inited_ ) nrplugins++;
    mw->updateCaption();

    if ( !shotdir.isEmpty() )
    {
	// Nobody is there to answer: a message or question a window raises
	// while it is made is recorded and told, never waited for.
	uiScriptedInteraction nouser;
	BufferStringSet written, problems;
	BufferString errmsg;
	const bool ok = uiScreenshots::renderAll( shotdir, written, errmsg,
						  &problems );
	for ( const auto& rec : nouser.unexpected() )
	    std::fprintf( stderr, "od_main: %s while making the screenshots: "
			  "%s\n", rec.kind_.buf(), rec.text_.buf() );
	std::printf( "od_main: %d plug-in(s) loaded; %d screenshot(s) in %s\n",
		     nrplugins, written.size(), shotdir.buf() );
	for ( const auto& f : written )
	    std::printf( "  %s\n", f.buf() );
	// What would look amiss to a user: told, the PNGs are written all
	// the same.
	std::printf( "od_main: %d layout problem(s)\n", problems.size() );
	for ( const auto& pr : problems )
	    std::printf( "  layout: %s\n", pr.buf() );
	if ( !ok )
	    std::fprintf( stderr, "od_main: %s", errmsg.buf() );
	return ok ? 0 : 1;
    }

    mw->show();
    const int res = app.exec();
    uiAttribDescSetEd::deleteMainWinEditors();
    return res;
}
