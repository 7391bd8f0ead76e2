// src/app/ui/main.cpp: entry point of the editor.
#include "app/ui/application.h"

int main(int argc, char** argv)
{
    return vexa::RunVexa9(argc, argv);
}
