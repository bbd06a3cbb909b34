/*
 * Keeps two file fields, the interpreter and the script, in step with a table of what the script
 * declares. With both filled in, a change of either ends in updateTable(): directly when the
 * loaded ExtProc already fits the two fields, else through reloadCB(), which loads a new one. The
 * table owns that ExtProc and the methods here reach it through table_, so they test both for
 * null. A description is loaded fields first and row values last, since the rows exist only once
 * the script has told what it has.
 */
#include "uiscriptcalc.h"
#include "uiscriptcalcinp.h"
#include "extproc.h"
#include "scriptcalc.h"
#include "uidaxhelp.h"
#include "uibutton.h"
#include "uifileinput.h"
#include "uigeninput.h"
#include "uimsg.h"
#include "errmsg.h"
#include "file.h"

using namespace Attrib;

mDefOrvAttribEd(uiScriptCalc,"External Attribute",ScriptCalc::attribName(),
		"ext")


BufferString uiScriptCalc::defaultInterpreter()
{
    return uiDaxHelp::GetPythonInterpPath().fullPath();
}


// With exdir "/od/ex/" the path "/od/ex/a.py" becomes "%OD_EX_DIR%/a.py", while "/od/ex2/a.py"
// comes back unchanged.
BufferString uiScriptCalc::storedScriptPath( const char* path,
					     const char* exdir )
{
    BufferString res( path );
    BufferString dir( exdir );
    // The folder must end without a slash, so that the rest of the path starts with one. The size
    // test keeps a lone "/" from being cut to nothing.
    while ( dir.size() > 1 && dir.endsWith("/") )
	dir = BufferString( dir.stdStr().substr(0,dir.size()-1).c_str() );
    // Only the folder itself or a path below it, never a name that merely
    // starts the same.
    if ( dir.isEmpty() || !res.startsWith(dir.buf()) )
	return res;
    const char* rest = res.buf() + dir.size();
    if ( *rest && *rest != '/' )
	return res;
    return BufferString( "%OD_EX_DIR%", rest );
}


// The order counts: a field attaches to one made before it, and both file fields must exist before
// updateTable() makes the table.
uiScriptCalc::uiScriptCalc( uiParent* p, bool is2d )
    : uiAttrDescEd(p,is2d,sHelpKey())
{
    // Any program can be the interpreter: no filter.
    interpfld_ = new uiFileInput( this, tr("Interpreter (optional)"),
		uiFileInput::Setup(defaultInterpreter().buf()).forread(true) );
    mAttachCB( interpfld_->valueChanged, uiScriptCalc::fileChangedCB );
    resetbut_ = new uiToolButton( this, "refresh",
				  tr("Reset default interpreter"),
				  mCB(this,uiScriptCalc,resetInterpCB) );
    resetbut_->attach( rightOf, interpfld_ );

    exfilefld_ = new uiFileInput( this, tr("External File"),
		uiFileInput::Setup().forread(true)
				    .defseldir(ScriptCalc::exdir_.buf()) );
    exfilefld_->attach( alignedBelow, interpfld_ );
    mAttachCB( exfilefld_->valueChanged, uiScriptCalc::fileChangedCB );
    reloadbut_ = new uiToolButton( this, "refresh", tr("Force script reload"),
				   mCB(this,uiScriptCalc,reloadCB) );
    reloadbut_->attach( rightOf, exfilefld_ );
    helpbut_ = new uiToolButton( this, "contexthelp", uiStrings::sHelp(),
				 mCB(this,uiScriptCalc,helpCB) );
    helpbut_->attach( rightOf, reloadbut_ );
    // Hidden until updateTable() finds a script that has help.
    helpbut_->display( false );

    // No ExtProc is loaded yet, so this makes just the empty table, which the next line needs as
    // its alignment object.
    updateTable();
    setHAlignObj( table_ );
    mAttachCB( postFinalise(), uiScriptCalc::finaliseCB );
}


uiScriptCalc::~uiScriptCalc()
{
    // Cuts the callbacks first, so that no field can call into a half-destroyed editor.
    detachAllNotifiers();
}


const char* uiScriptCalc::attribName() const
{
    return ScriptCalc::attribName();
}


// A stored interpreter is kept: only an empty field gets the default.
void uiScriptCalc::finaliseCB( CallBacker* )
{
    if ( BufferString(interpfld_->text()).trimBlanks().isEmpty() )
	resetInterpCB( nullptr );
}


// Drops the script with all that was made from it. getParameters() then finds no ExtProc and
// returns false before it writes, so a description keeps its stored script and values.
void uiScriptCalc::releaseScript()
{
    if ( !table_ ) return;
    table_->emptyTable();
    table_->setExtProc( nullptr );
    helpbut_->display( false );
}


// Gives one message at a time, the interpreter first. Without an interpreter the rows go but the
// ExtProc stays; without a script file the ExtProc goes as well.
bool uiScriptCalc::haveFiles()
{
    if ( BufferString(interpfld_->text()).trimBlanks().isEmpty() )
    {
	uiMSG().message( tr("Please select an interpreter") );
	if ( table_ ) table_->emptyTable();
	return false;
    }
    if ( exfilefld_->isEmpty() )
    {
	uiMSG().message( tr("Please select a script file") );
	releaseScript();
	return false;
    }
    return true;
}


// Compares both fields with what the loaded ExtProc was made from. The same pair only gets its
// rows made anew; another pair, or no ExtProc yet, needs a new one.
void uiScriptCalc::fileChangedCB( CallBacker* )
{
    if ( !haveFiles() ) return;
    const ExtProc* ep = table_ ? table_->extProc() : nullptr;
    if ( ep && ep->getFile() == exfilefld_->fileName()
	    && ep->getInterpStr() == interpfld_->text() )
	updateTable();
    else
	reloadCB( nullptr );
}


void uiScriptCalc::reloadCB( CallBacker* )
{
    if ( !haveFiles() ) return;
    if ( !table_ ) updateTable();
    // These rows were made from the old script, so they go before its ExtProc is deleted.
    table_->emptyTable();
    // Runs the script's parameter query, also for the same script.
    table_->setExtProc( new ExtProc(exfilefld_->fileName().buf(),
				    interpfld_->text()) );
    updateTable();
}


void uiScriptCalc::resetInterpCB( CallBacker* )
{
    const BufferString def = defaultInterpreter();
    if ( def == interpfld_->text() ) return;
    // With the field's own notice held back, the explicit call at the end handles the change
    // exactly once.
    NotifyStopper ns( interpfld_->valueChanged );
    interpfld_->setFileName( def.buf() );
    ns.enableNotification();
    fileChangedCB( nullptr );
}


// The text comes from the script: only web addresses are opened.
void uiScriptCalc::helpCB( CallBacker* )
{
    const ExtProc* ep = table_ ? table_->extProc() : nullptr;
    if ( !ep || !ep->isOK() || !ep->hasHelp() ) return;
    const BufferString help = ep->helpValue();
    BufferString lower( help );
    lower.toLower();
    if ( lower.startsWith("http://") || lower.startsWith("https://") )
	uiDesktopServices::openUrl( help.buf() );
    else
	uiMSG().message( tr("Help of the script:"), uiString(help.buf()) );
}


// Makes the table at first use, then shows the state of its ExtProc: rows when it is OK, the error
// when it is not. Loading a script is left to reloadCB().
void uiScriptCalc::updateTable()
{
    if ( !table_ )
    {
	table_ = new uiScriptCalcInp( this );
	table_->attach( alignedBelow, exfilefld_ );
    }
    ExtProc* ep = table_->extProc();
    if ( !ep ) return;
    if ( ep->isOK() )
    {
	table_->fillTable( descSet(), is2D() );
	table_->selectRow( 0 );
	helpbut_->display( ep->hasHelp() );
    }
    else
    {
	// The failed ExtProc stays in the table. As it is not OK, setInput(), getInput() and
	// getOutput() return false until a good one replaces it.
	uiMSG().errorWithDetails( ep->errMsg(),
				  tr("Error encountered running script file") );
	table_->emptyTable();
	helpbut_->display( false );
    }
}


bool uiScriptCalc::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    // A stored interpreter stays as it is ("%NAME%" too) while it runs
    // here; one that does not, say from another machine, gives way to the
    // default so that the set still opens.
    BufferString interp;
    OrvAttribEd::getString( desc, ScriptCalc::interpFileStr(), interp );
    const BufferString definterp = defaultInterpreter();
    // Without a default there is nothing to fall back on, so the stored interpreter then stays,
    // executable or not.
    if ( !interp.isEmpty() && !definterp.isEmpty() && interp != definterp
	&& !File::isExecutable(ExtProc::interpreterOf(interp.buf()).buf()) )
    {
	uiMSG().message( tr("The stored interpreter %1 is not executable "
			    "here: the default interpreter %2 is used")
			 .arg(interp.buf()).arg(definterp.buf()) );
	interp = definterp;
    }
    BufferString exfile;
    OrvAttribEd::getString( desc, ScriptCalc::exFileStr(), exfile );
    exfile = ScriptCalc::scriptPath( exfile.buf() );
    {
	// With notices on, the new interpreter would first be tried with the old script. Both are held
	// back, and the one call of fileChangedCB() below sees the final pair.
	NotifyStopper ns1( interpfld_->valueChanged );
	NotifyStopper ns2( exfilefld_->valueChanged );
	interpfld_->setFileName( interp.buf() );
	exfilefld_->setFileName( exfile.buf() );
    }

    // An unreadable script keeps its path: it is not lost from the
    // description while, say, its share is offline.
    if ( !exfile.isEmpty() && !File::isReadable(exfile.buf()) )
    {
	uiMSG().message( tr("Script file not found: %1").arg(exfile.buf()) );
	releaseScript();
	return false;
    }

    // Makes the rows with the values the ExtProc holds; table_->setParameters() then lays the
    // stored ones over them.
    fileChangedCB( nullptr );
    if ( exfilefld_->isEmpty() || !table_ || !table_->extProc() )
	return false;
    return table_->setParameters( desc );
}


bool uiScriptCalc::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;
    // Nothing is written without a script: a half-written description
    // would end in a failure.
    const ExtProc* ep = table_ ? table_->extProc() : nullptr;
    if ( !ep )
    {
	ErrMsg( "uiScriptCalcInp::getParameters - extproc is nullptr" );
	return false;
    }

    OrvAttribEd::setString( desc, ScriptCalc::interpFileStr(),
			    interpfld_->text(), chtr_ );
    const BufferString stored = storedScriptPath( exfilefld_->fileName().buf(),
						  ScriptCalc::exdir_.buf() );
    OrvAttribEd::setString( desc, ScriptCalc::exFileStr(), stored.buf(),
			    chtr_ );
    if ( !table_->getParameters(desc,chtr_) )
	return false;
    // The inputs and outputs follow the script before they are filled.
    if ( desc.nrInputs() != ep->numInput()
      || desc.nrOutputs() != (ep->hasOutput() ? ep->numOutput() : 1) )
	desc.updateParams();
    return true;
}


// Only inputs that have a field, that the script and the description
// have: they may not agree.
int uiScriptCalc::nrInputFields( const Desc& desc ) const
{
    // The -1 stands for no usable script, which callers must tell apart from 0, a script without
    // inputs.
    const ExtProc* ep = table_ ? table_->extProc() : nullptr;
    if ( !ep || !ep->isOK() ) return -1;
    // With 3 fields, 3 script inputs and 2 in the description the result is 2, and the third field
    // is left alone.
    return std::min( {table_->inputFields().size(), ep->numInput(),
		      desc.nrInputs()} );
}


// Field idx belongs to input idx, as fillTable() adds the fields in the order of the script's
// input names.
bool uiScriptCalc::setInput( const Desc& desc )
{
    const int nr = nrInputFields( desc );
    for ( int idx=0; idx<nr; idx++ )
	putInp( table_->inputFields()[idx], desc, idx );
    return nr >= 0;
}


bool uiScriptCalc::getInput( Desc& desc )
{
    const int nr = nrInputFields( desc );
    for ( int idx=0; idx<nr; idx++ )
	fillInp( table_->inputFields()[idx], desc, idx );
    return nr >= 0;
}


// The output number is its place in the list of names. A script without an output list has no
// field, which is no failure.
bool uiScriptCalc::setOutput( const Desc& desc )
{
    const ExtProc* ep = table_ ? table_->extProc() : nullptr;
    if ( !ep ) return false;
    if ( ep->hasOutput() && table_->outputField() )
	table_->outputField()->setValue( desc.selectedOutput() );
    return true;
}


bool uiScriptCalc::getOutput( Desc& desc )
{
    const ExtProc* ep = table_ ? table_->extProc() : nullptr;
    if ( !ep || !ep->isOK() ) return false;
    if ( ep->hasOutput() && table_->outputField() )
	fillOutput( desc, table_->outputField()->getIntValue() );
    return true;
}
