/*
 * Asks for one file to merge and whether entries already present are kept or replaced. The public
 * constructor delegates to the protected one, which builds all the fields, so a subclass for
 * another kind of file passes only its texts, filter and folder. Nothing is read or merged here:
 * after acceptance the caller takes the answers from fileName() and replaceExisting().
 */
#include "uimergeestdlg.h"

#include "mistiedata.h"

#include "filepath.h"
#include "ioman.h"
#include "uibutton.h"
#include "uifileinput.h"
#include "uigroup.h"
#include "uimsg.h"

uiMergeEstDlg::uiMergeEstDlg( uiParent* p )
    : uiMergeEstDlg(p,tr("Merge Other Mistie File"),"Mistie File",
		    MistieData::filtStr(),MistieData::defDirStr())
{}


uiMergeEstDlg::uiMergeEstDlg( uiParent* p, const uiString& title,
			      const char* filelabel, const char* filter,
			      const char* defdir )
    : uiDialog(p,uiDialog::Setup(title,uiString(),HelpKey(nullptr,"-1")))
{
    const BufferString dir = FilePath( IOM().surveyDir().buf(),
				       defdir ).fullPath();
    filefld_ = new uiFileInput( this, tr(filelabel),
		uiFileInput::Setup().forread(true)
			.filter(filter).defseldir(dir) );
    filefld_->setName( filelabel );

    // The label and its choices as one row below the file.
    auto* choicerow = new uiGroup( this, "Merge choice row" );
    auto* lbl = new uiLabel( choicerow, tr("Merge and ") );
    choicegrp_ = new uiButtonGroup( choicerow, "Merge choice",
				    OD::Horizontal );
    // Exclusive, so the two boxes act as radio buttons and replaceExisting() need only look at
    // one.
    choicegrp_->setExclusive( true );
    keepbox_ = new uiCheckBox( choicegrp_, tr("Keep") );
    replacebox_ = new uiCheckBox( choicegrp_, tr("Replace existing") );
    keepbox_->setChecked( true );
    choicegrp_->attach( rightOf, lbl );
    choicerow->attach( alignedBelow, filefld_ );
    setOkText( uiStrings::sMerge() );
}


uiMergeEstDlg::~uiMergeEstDlg()
{}


BufferString uiMergeEstDlg::fileName() const
{
    return filefld_->fileName();
}


bool uiMergeEstDlg::replaceExisting() const
{
    return replacebox_->isChecked();
}


bool uiMergeEstDlg::acceptOK( CallBacker* )
{
    if ( filefld_->isEmpty() )
    {
	uiMSG().error( tr("Please specify an input file to merge") );
	// Returning false keeps the dialog open, so a file can still be chosen.
	return false;
    }
    return true;
}
