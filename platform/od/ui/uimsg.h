#pragma once
// Messages and questions, through the interaction driver.

#include "uimod.h"
#include "uistring.h"

class uiParent;

class mExpUi uiMsg
{ mODTextTranslationClass(uiMsg)
public:
    void		error(const uiString&,
			      const uiString& extra1=uiString(),
			      const uiString& extra2=uiString());
    void		error( const uiRetVal& rv )	{ error( rv.message() ); }
    void		warning(const uiString&,
				const uiString& extra1=uiString(),
				const uiString& extra2=uiString());
    // The information message.
    void		message(const uiString&,
				const uiString& extra1=uiString(),
				const uiString& extra2=uiString());
    void		errorWithDetails(const uiRetVal& details,
					 const uiString& text=uiString());
    void		errorWithDetails(const std::vector<uiString>& details,
					 const uiString& text=uiString());
    // Non-zero for yes.
    int			askOverwrite(const uiString&);
    int			askContinue(const uiString&);
    int			askGoOn(const uiString&,bool withcancel=false);
    // 1 save, 0 don't save, -1 cancel (offered only with withcancel).
    int			askSave(const uiString&,bool withcancel=false);
    // 1 yes, 0 no, -1 cancel.
    int			question(const uiString&,
				 const uiString& yestxt=uiString(),
				 const uiString& notxt=uiString(),
				 const uiString& canceltxt=uiString(),
				 bool withcancel=false);

    void		setMainWin( uiParent* p )	{ parent_ = p; }
protected:
    uiParent*		parent_ = nullptr;
};

mGlobal(Ui) uiMsg& uiMSG();

namespace uiDesktopServices
{
    // A local path as a file URL, http(s) as it is; never through a shell.
    mGlobal(Ui) bool	openUrl(const char* url);
}
