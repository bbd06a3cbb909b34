#pragma once
// For the editors' tests: an editor from the factory and a new description
// of its attribute, and typing into its fields by their names.

#include "uiattrdesced.h"
#include "uiattribfactory.h"
#include "uigeninput.h"
#include "uilineedit.h"
#include "uispinbox.h"
#include "attribfactory.h"
#include "filepath.h"
#include "plugins.h"
#include "refcount.h"
#include <gtest/gtest.h>
#include <memory>

namespace EdTest
{

// A plug-in of the build, loaded and initialised once.
inline bool loadPlugin( const char* nm )
{
    if ( PIM().isLoaded(nm) ) return true;
    const BufferString lib = FilePath( ORV_LIB_DIR,
				BufferString("lib",nm,".so").buf() ).fullPath();
    return PIM().load( lib.buf() );
}

inline std::unique_ptr<uiAttrDescEd> makeEditor( const char* attrnm,
						 bool is2d=false )
{
    return std::unique_ptr<uiAttrDescEd>(
		uiAF().create(nullptr,attrnm,is2d) );
}

// As the attribute set editor makes a new one: the template's copy.
inline RefMan<Attrib::Desc> newDesc( const char* attrnm )
{
    RefMan<Attrib::Desc> desc = Attrib::PF().createDescCopy( attrnm );
    return desc;
}

template <class T>
inline T* field( uiBaseObject& ed, const char* nm )
{
    T* fld = findByName<T>( &ed, nm );
    EXPECT_TRUE( fld ) << "no field '" << nm << "'";
    return fld;
}

// As a user types into the element of that name.
inline void type( uiBaseObject& ed, const char* elemnm, const char* txt )
{
    if ( auto* le = field<uiLineEdit>(ed,elemnm) )
	le->setText( txt );
}

inline void choose( uiBaseObject& ed, const char* fldnm, int idx )
{
    if ( auto* fld = field<uiGenInput>(ed,fldnm) )
	fld->setValue( idx );
}

// Shown as the user sees it: the field and all its parents.
inline bool isShown( uiBaseObject& ed, const char* fldnm )
{
    uiBaseObject* fld = findByName<uiBaseObject>( &ed, fldnm );
    EXPECT_TRUE( fld ) << "no field '" << fldnm << "'";
    return fld && fld->isVisibleInTree();
}

} // namespace EdTest
