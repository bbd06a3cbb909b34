#pragma once
// Surveys and windows for the workbench tests: a small demo survey with the
// 2D and 3D parts asked for (crossing 2D lines with planted misties, a 3D
// volume, 2D and 3D horizons), and the screenshot folder.

#include "uitesthelp.h"
#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "uiodmain.h"
#include <cstdio>
#include <string>

namespace LineGapTest
{

// A demo survey of 41 x 41 bins, made current.
inline bool makeSurvey( bool with2d, bool with3d, BufferString& err,
			const char* nm="Demo", BufferString* rootdir=nullptr )
{
    Synth::DemoSetup su;
    su.inlrg_ = StepInterval<int>( 100, 140, 1 );
    su.crlrg_ = StepInterval<int>( 300, 340, 1 );
    su.with2d_ = with2d;
    su.with3d_ = with3d;
    Synth::DemoSurvey demo( su );
    const BufferString root = File::makeTempDir( "linegap" );
    if ( rootdir ) *rootdir = root;
    if ( demo.build(root,nm) )
	return true;
    err = demo.errMsg();
    return false;
}

inline BufferString screenshotPath( const char* nm )
{
    const BufferString dir( ORV_SCREENSHOT_DIR );
    File::createDir( dir );
    return FilePath( dir.buf(), BufferString(nm,".png").buf() ).fullPath();
}

inline BufferString miscDir()
{
    return FilePath( IOM().surveyDir().buf(), "Misc" ).fullPath();
}

inline std::string runCommand( const std::string& cmd, int& status )
{
    std::string out;
    FILE* fp = ::popen( (cmd + " 2>&1").c_str(), "r" );
    if ( !fp ) { status = -1; return out; }
    char buf[4096];
    size_t nr;
    while ( (nr = std::fread(buf,1,sizeof(buf),fp)) > 0 )
	out.append( buf, nr );
    status = ::pclose( fp );
    return out;
}

} // namespace LineGapTest
