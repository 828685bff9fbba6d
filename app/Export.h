#pragma once
// `vokrec export FOLDER OUT --format F ...`: the arguments after "export".
int RunExport(int argc, char** argv);
