/*
 * Hands the command line to korvanade_main and returns its status.
 */
#include <GL/glew.h>

#include <allegro.h>

#include "korvanade.h"

int main(int argc, char** argv)
{
    return korvanade_main(argc, argv);
}
END_OF_MAIN()
