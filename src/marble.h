#ifndef KORVANADE_MARBLE_H
#define KORVANADE_MARBLE_H

// The marbles' shared detail level, as the Options window shows it.
class Marble {
public:
    enum Resolution { LOW, MEDIUM, HIGH };  // 8, 16 or 32 slices and stacks

    static Resolution get_current_resolution() { return res; }

private:
    static Resolution res;
};

#endif
