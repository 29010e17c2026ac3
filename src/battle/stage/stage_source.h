// The readable text form of a stage (content/stages/*.txt), compiled into
// stage files by the content build and the stagec tool.
//
// UTF-8 text, one statement a line, '#' starts a comment. A line may begin
// with difficulty tags ("hard:", "normal,nightmare:") to apply only there.
//
//   name STAGE1                       file name without suffix
//   folder ExStageData/               default "Resource/マップデータ/"
//   difficulties normal hard nightmare  the files to make (default normal)
//   fill CHIP X1 Y1 X2 Y2             terrain over a rectangle (inclusive)
//   rows X Y                          terrain rows from (X, Y), one line of
//     1 1 1 1 ...                     chip numbers per row, until "end"
//   end
//   object K X Y                      map object K anchored at (X, Y)
//   crystal X Y
//   unit NAME ally|enemy X Y [facing=F hp=H maxhp=M dim=D break=B move=M attack=A range=R]
//                                     values default to the unit table
//   targets TURNS LOST DAMAGE MAGIC   evaluation targets
//   cursor X Y                        start cell; the scroll centres it
//   scroll X Y                        explicit start scroll
//   victory all | targets N NAME... | turns N | area X1 X2 Y1 Y2
//   defeat defended N NAME... | allies | turn N
//   maparea X1 X2 Y1 Y2               cursor bounds (default: the filled box)
//   bgm INDEX                         0..8
#pragma once

#include <string>
#include <vector>

#include "battle/stage/stage_file.h"

struct CompiledStage {
  std::string path;  // game path (Shift-JIS), e.g. "Resource/マップデータ/STAGE1_HARD.bin"
  StageFile stage;
};

// Compiles one source into one stage per difficulty it names. On failure
// `error` holds "line N: what" (UTF-8) and `out` is unchanged.
bool compileStageSource(const std::string& utf8Text, std::vector<CompiledStage>& out, std::string& error);
