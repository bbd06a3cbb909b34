// For od_main --screenshot: the script editor in the attribute set editor
// with the collection's parameters example loaded, run by the python3 of
// the search path when no Python environment is active.

#include "uiscriptcalc.h"
#include "scriptcalc.h"
#include "uiattribdescseted.h"
#include "uifileinput.h"
#include "uiscreenshots.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include <algorithm>
#include <string>

namespace
{

BufferString pythonOnPath()
{
    const std::string path = GetEnvVar( "PATH" ).buf();
    size_t from = 0;
    while ( from <= path.size() )
    {
	const size_t to = std::min( path.find(':',from), path.size() );
	const std::string dir = path.substr( from, to-from );
	const BufferString fnm = FilePath( dir.c_str(), "python3" ).fullPath();
	if ( !dir.empty() && File::isExecutable(fnm) )
	    return fnm;
	from = to + 1;
    }
    return BufferString();
}

uiBaseObject* loadedScriptShot( uiParent* p )
{
    const char* dispnm = uiScriptCalc::sDisplayName();
    uiAttribDescSetEd* ed = uiAttribDescSetEd::makeEditorShot( p, dispnm );
    uiAttrDescEd* sced = ed->curEditor();
    auto* interpfld = findByName<uiFileInput>( sced, "Interpreter (optional)" );
    auto* exfld = findByName<uiFileInput>( sced, "External File" );
    if ( interpfld && BufferString(interpfld->text()).isEmpty() )
	interpfld->setFileName( pythonOnPath() );
    if ( exfld )
	exfld->setFileName( FilePath(Attrib::ScriptCalc::exdir_.buf(),
				     "ex_params.py").fullPath() );
    return ed;
}

// Registered while the plug-in is loaded: the maker's code is the plug-in's.
struct Registration
{
    Registration()
    {
	uiScreenshots::add( shotName(), loadedScriptShot );
    }
    ~Registration()
    {
	uiScreenshots::remove( shotName() );
    }
    static BufferString shotName()
    {
	return uiAttribDescSetEd::editorShotName(
					uiScriptCalc::sDisplayName() );
    }
} registration_;

} // namespace
