#pragma once
// A survey in a private temporary folder for one test; reopen() reads it
// back from disk as another process would.

#include "file.h"
#include "ioman.h"
#include "surveyfixture.h"
#include <gtest/gtest.h>

class TempSurveyTest : public testing::Test
{
protected:
    // A 1-100 x 1-100 grid with Z from 0 to zstop in steps of 4.
    void makeSurvey( const char* prefix, const char* survdir,
		     float zstop, ZDomain::Def::Kind zdom )
    {
	root_ = File::makeTempDir( prefix );
	survdir_ = survdir;
	SurveyInfo si;
	si.setRanges( StepInterval<int>(1,100,1), StepInterval<int>(1,100,1),
		      StepInterval<float>(0.f,zstop,4.f) );
	si.setZDomain( zdom );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.buf(),survdir,si,err) )
	    << err;
    }
    void TearDown() override	{ File::removeDir( root_.buf() ); }
    void reopen()
    {
	BufferString err;
	ASSERT_TRUE( IOM().setSurvey(root_.buf(),survdir_.buf(),err) ) << err;
    }

    BufferString	root_;
    BufferString	survdir_;
};
