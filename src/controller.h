#ifndef KORVANADE_CONTROLLER_H
#define KORVANADE_CONTROLLER_H
class Controller {
public:
    explicit Controller(int player);
private:
    int player;
};
#endif
