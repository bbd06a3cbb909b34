#pragma once

#include "uidaxhelpmod.h"
#include "filepath.h"
#include "helpprovider.h"

/*!\brief The collection's help pages, under the provider key "dax". */

class mExpuiDaxHelp DaxHelpProvider : public SimpleHelpProvider
{
public:
			DaxHelpProvider(const char* baseurl,
					const char* keyfile=nullptr);
			~DaxHelpProvider();
};

//! What the help-provider factory calls for "dax"
mGlobal(uiDaxHelp) HelpProvider* createDaxHelpProvider();


/*!\brief Path look-ups shared by the collection's plug-ins. */

class mExpuiDaxHelp uiDaxHelp
{
public:
			uiDaxHelp()				{}
			~uiDaxHelp()				{}
    uiDaxHelp&		operator=( const uiDaxHelp& )	{ return *this; }

    static BufferString	GetIconFileName(const char* icnm,bool usrfirst=false);
			/*!< The user plug-in folder's icon (usrfirst, when that
			     folder is set and the icon is there), else the
			     software folder's (its path is logged); empty when
			     absent or when the name is not a plain file name. */
    static FilePath	GetPythonInterpPath();
			/*!< The interpreter of the active Python environment;
			     empty without one. Not checked for existence. */

    // Documentation base location, a setting ending in "/"
    static BufferString	docBaseUrl();
    static void		setDocBaseUrl(const char*);	//!< empty: default
    static const char*	sKeyDocUrlEnv()		{ return "ORV_DAX_DOC_URL"; }
    static const char*	sDefDocUrl()
			{ return "https://docs.orvane.example/orvplugins/7.0/"; }
    static const char*	sProviderKey()		{ return "dax"; }

    // The page table: (key, page) pairs ended by a null key
    static const char* const (*helpKeyLinks())[2];
};
